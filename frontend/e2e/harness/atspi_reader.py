"""Reads the accessibility tree of the program's window over AT-SPI, for the desktop tests.

Runs on the session's accessibility bus (the environment says which) until its input closes. Each
line of input is a command, each answer one line of JSON:

  tree      the applications on the bus, each with its tree of objects
  events    the events seen since the last call (see `record`), oldest first

An object is {role, name, description, attributes, states, children}, and a field also has its
text. A screen hidden in the page is not in the tree at all.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = (
    "object:text-changed:delete",
    "object:property-change:accessible-name",
    "object:children-changed:add",
    "object:text-changed:insert",
    "object:announcement",
    "object:state-changed:showing",
)

seen = []


def attributes(node):
    try:
        return dict(node.get_attributes() or {})
    except GLib.Error:
        return {}


# The roles whose own text is what the user typed: a name must not repeat it.
FIELDS = ("entry", "password text")


def describe(node):
    try:
        role = node.get_role_name()
        described = {
            "role": role,
            "name": node.get_name(),
            "description": node.get_description(),
            "attributes": attributes(node),
            "states": [Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()],
        }
        if role in FIELDS:
            described["text"] = text_of(node)
        return described
    except GLib.Error:
        return None


def tree(node):
    described = describe(node)
    if described is None:
        return None
    children = (node.get_child_at_index(index) for index in range(node.get_child_count()))
    described["children"] = [below for below in map(tree, filter(None, children)) if below is not None]
    return described


def text_of(node):
    """The object's own text, as a screen reader reads an inserted node."""
    try:
        if "Text" not in node.get_interfaces():
            return ""
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except (GLib.Error, TypeError):
        return ""


def record(event):
    """Keeps an event with its source and, for an added child, the child: live region or not."""
    source = describe(event.source) or {}
    entry = {"type": event.type, "source": {k: source.get(k) for k in ("role", "name", "attributes")}}
    if event.type.startswith("object:text-changed"):
        entry["text"] = event.any_data
    elif event.type.startswith("object:children-changed"):
        child = event.any_data
        if child is not None:
            described = describe(child) or {}
            entry["child"] = {k: described.get(k) for k in ("role", "name", "attributes")}
            entry["child"]["text"] = text_of(child)
    elif event.type == "object:announcement":
        entry["text"] = event.any_data
    else:
        entry["detail"] = event.detail1
    seen.append(entry)


def answer(command):
    if command == "tree":
        desktop = Atspi.get_desktop(0)
        apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
        return [tree(app) for app in apps if app is not None]
    if command == "events":
        taken = list(seen)
        seen.clear()
        return taken
    return {"error": f"unknown command {command!r}"}


def on_input(stream, condition):
    line = stream.readline()
    if not line:
        loop.quit()
        return False
    print(json.dumps(answer(line.strip())), flush=True)
    return True


listener = Atspi.EventListener.new(record)
for kind in EVENTS:
    listener.register(kind)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
print(json.dumps("ready"), flush=True)
loop.run()
