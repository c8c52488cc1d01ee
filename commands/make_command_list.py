#!/usr/bin/env python3
"""Makes the code that the command list (commands/command_list.toml) declares.

    make_command_list.py commands LIST DIR  writes DIR/commands/command_calls.h (each command's
                                            arguments and their reader), command_work.h (the
                                            declarations of the backend commands' work) and
                                            command_entries.h (the dispatcher's table)
    make_command_list.py shell LIST DIR     writes DIR/shell/shell_operations.h
    make_command_list.py ts LIST FILE       writes the front end's typed list of commands

A list that names an unknown type, rule or place to run fails here, with the entry it is in, so
that a mistake in the list stops the build rather than reaching the program.
"""
import re
import sys
import tomllib
from pathlib import Path

PLACES = ("inline", "worker", "shell")

# (type, optional) -> the ArgReader function that reads it, the field it is kept in, the work's
# parameter and the page's type. A rule turns text() into text_as().
READERS = {
    ("text", False): ("text", "std::string", "std::string_view", "string"),
    ("text", True): ("text_optional", "std::optional<std::string>", "const std::optional<std::string>&", "string"),
    ("any", True): ("any_optional", "std::optional<Json>", "const std::optional<Json>&", "unknown"),
    ("text_map", True): (
        "text_map_optional",
        "std::optional<std::map<std::string, std::string>>",
        "const std::optional<std::map<std::string, std::string>>&",
        "Record<string, string>",
    ),
    ("whole_number", True): (
        "whole_number_optional",
        "std::optional<std::uint64_t>",
        "std::optional<std::uint64_t>",
        "number",
    ),
    ("bytes", False): ("bytes", "std::vector<std::uint8_t>", "std::span<const std::uint8_t>", "Uint8Array | readonly number[]"),
}

NOTE = "Made from commands/command_list.toml by commands/make_command_list.py: edit the list, not this file."


class ListError(Exception):
    pass


def snake(name):
    return re.sub(r"(?<!^)([A-Z])", r"_\1", name).lower()


def camel(name):
    return "".join(part.capitalize() for part in name.split("_"))


def read_list(path):
    with open(path, "rb") as file:
        data = tomllib.load(file)
    rules = data.get("rules", {})
    commands = data.get("command", [])
    seen = set()
    for command in commands:
        name = command.get("name", "")
        if not re.fullmatch(r"[a-z][a-z0-9_]*", name):
            raise ListError(f"a command's name must be lower-case words joined by _: {name!r}")
        if name in seen:
            raise ListError(f"{name} is in the list twice")
        seen.add(name)
        if command.get("runs") not in PLACES:
            raise ListError(f"{name}: runs must be one of {', '.join(PLACES)}")
        if "result" not in command:
            raise ListError(f"{name}: result names the page's type of its answer")
        if "work_takes" in command and command["runs"] == "shell":
            raise ListError(f"{name}: work_takes is for the backend's commands")
        keys = set()
        for arg in command.get("args", []):
            key = arg.get("name", "")
            if not re.fullmatch(r"[a-z][A-Za-z0-9]*", key) or key in keys:
                raise ListError(f"{name}: argument names are distinct and camelCase: {key!r}")
            keys.add(key)
            if (arg.get("type"), arg.get("optional", False)) not in READERS:
                raise ListError(f"{name}.{key}: the reader has no {'optional ' if arg.get('optional') else ''}{arg.get('type')}")
            if "rule" in arg and (arg["type"] != "text" or arg["rule"] not in rules):
                raise ListError(f"{name}.{key}: a rule is a [rules] entry on a text")
    return rules, commands


def reader_of(arg):
    return READERS[(arg["type"], arg.get("optional", False))]


def cpp_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def read_call(arg, rules):
    function = reader_of(arg)[0]
    if "rule" in arg:
        rule = rules[arg["rule"]]
        function = function.replace("text", "text_as", 1)
        return f'in.{function}("{arg["name"]}", {rule["check"]}, {cpp_literal(rule["means"])})'
    return f'in.{function}("{arg["name"]}")'


def kept_field(arg):
    value = ("" if arg.get("optional") else "*") + snake(arg["name"])
    # A number is copied: moving it would only say something that is not so.
    return value if arg["type"] == "whole_number" else f"std::move({value})"


def calls_header(rules, commands):
    headers = sorted({rule["header"] for rule in rules.values()})
    out = ["#pragma once", f"// {NOTE}", "//", "// Each command's arguments as a struct, and how they are read from the page's argument object.",
           "#include <cstdint>", "#include <map>", "#include <optional>", "#include <string>", "#include <string_view>",
           "#include <vector>", "", '#include "commands/arg_reader.h"']
    out += [f'#include "{header}"' for header in headers]
    out += ['#include "service/json.h"', "", "namespace quarn::calls {", ""]
    for command in commands:
        struct = camel(command["name"])
        args = command.get("args", [])
        out.append(f"struct {struct} {{")
        out.append(f'  static constexpr std::string_view kName = "{command["name"]}";')
        for arg in args:
            out.append(f"  {reader_of(arg)[1]} {snake(arg['name'])};")
        out.append("")
        out.append(f"  // The arguments read in list order; nullopt when one does not fit, which `in` then describes.")
        out.append(f"  static std::optional<{struct}> read(ArgReader& in) {{")
        for arg in args:
            out.append(f"    auto {snake(arg['name'])} = {read_call(arg, rules)};")
        out.append("    if (!in.ok()) return std::nullopt;")
        fields = ", ".join(kept_field(arg) for arg in args)
        out.append(f"    return {struct}{{{fields}}};")
        out.append("  }")
        out.append("};")
        out.append("")
    out.append("}  // namespace quarn::calls")
    return "\n".join(out) + "\n"


def backend(commands):
    return [command for command in commands if command["runs"] != "shell"]


def work_parameters(command):
    if "work_takes" in command:
        return [f"const {command['work_takes']['type']}& args"]
    args = command.get("args", [])
    # Arguments the page may leave out at the end may be left out by C++ callers too.
    trailing = len(args)
    while trailing > 0 and args[trailing - 1].get("optional", False):
        trailing -= 1
    return [
        f"{reader_of(arg)[2]} {snake(arg['name'])}" + (" = std::nullopt" if index >= trailing else "")
        for index, arg in enumerate(args)
    ]


def work_header(commands):
    takes = sorted({command["work_takes"]["header"] for command in backend(commands) if "work_takes" in command})
    out = ["#pragma once", f"// {NOTE}", "//", "// The work of every backend command, which commands/<name>.cpp defines; the dispatcher calls",
           "// it once the arguments are read.", "#include <cstdint>", "#include <map>", "#include <optional>", "#include <span>",
           "#include <string>", "#include <string_view>", "", '#include "service/command_result.h"', '#include "service/json.h"']
    out += [f'#include "{header}"' for header in takes]
    out += ["", "namespace quarn {", "", "struct ApiState;", ""]
    for command in backend(commands):
        parameters = ", ".join(["ApiState& state"] + work_parameters(command))
        out.append(f"CommandResult {command['name']}({parameters});")
    out += ["", "}  // namespace quarn"]
    return "\n".join(out) + "\n"


def entries_header(commands):
    out = ["#pragma once", f"// {NOTE}", "//", "// The dispatcher's table: each backend command's name, where it runs and how its work is",
           "// called with the arguments read. Only commands/command_table.cpp includes it.", "#include <array>", "",
           '#include "commands/command_calls.h"', '#include "commands/command_table.h"', '#include "commands/command_work.h"', "",
           "namespace quarn {", "namespace {", ""]
    for command in backend(commands):
        struct = camel(command["name"])
        fields = [f"call.{snake(arg['name'])}" for arg in command.get("args", [])]
        if "work_takes" in command:
            passed = [f"{command['work_takes']['type']}{{{', '.join(fields)}}}"]
        else:
            passed = fields
        call = "call" if fields else "/*call*/"
        out.append(f"CommandResult run_{command['name']}(ApiState& state, const calls::{struct}& {call}) {{")
        out.append(f"  return {command['name']}({', '.join(['state'] + passed)});")
        out.append("}")
        out.append("")
    out.append("constexpr std::array kCommands{")
    for command in backend(commands):
        place = "caller" if command["runs"] == "inline" else "worker"
        struct = camel(command["name"])
        out.append(f'    CommandEntry{{"{command["name"]}", RunsOn::{place}, read_call<calls::{struct}, run_{command["name"]}>}},')
    out += ["};", "", "}  // namespace", "}  // namespace quarn"]
    return "\n".join(out) + "\n"


def shell_header(commands):
    operations = [command for command in commands if command["runs"] == "shell"]
    out = ["#pragma once", f"// {NOTE}", "//", "// The shell's own operations: EngineBase does their work, with their arguments already read.",
           "#include <string>", "#include <utility>", "", '#include "commands/command_calls.h"', '#include "shell/command_router.h"', "",
           "namespace quarn::shell {", "", "class ShellOperations {", " public:", "  ShellOperations(const ShellOperations&) = delete;",
           "  ShellOperations& operator=(const ShellOperations&) = delete;", "  ShellOperations(ShellOperations&&) = delete;",
           "  ShellOperations& operator=(ShellOperations&&) = delete;", "", " protected:", "  ShellOperations() = default;",
           "  ~ShellOperations() = default;", ""]
    for command in operations:
        out.append(f"  virtual void {command['name']}(const calls::{camel(command['name'])}& call, ReplySink sink) = 0;")
    out += ["", "  // Makes every operation callable through `router` by its name.", "  void add_operations(CommandRouter& router) {"]
    for command in operations:
        struct = camel(command["name"])
        out.append(f"    router.add_operation(std::string(calls::{struct}::kName), shell_operation<calls::{struct}>(")
        out.append(f"        [this](const calls::{struct}& call, ReplySink sink) {{ {command['name']}(call, std::move(sink)); }}));")
    out += ["  }", "};", "", "}  // namespace quarn::shell"]
    return "\n".join(out) + "\n"


def page_type(arg):
    if "page" in arg:
        return arg["page"]
    own = reader_of(arg)[3]
    return f"{own} | null" if arg.get("optional") and own != "unknown" else own


def ts_module(commands):
    out = [f"// {NOTE}", "", "/** Each command the page may call: the argument object it takes and the value it answers with. */",
           "export interface CommandList {"]
    for command in commands:
        out.append(f"  {command['name']}: {{")
        args = command.get("args", [])
        if args:
            out.append("    args: {")
            for arg in args:
                out.append(f"      {arg['name']}{'?' if arg.get('optional') else ''}: {page_type(arg)};")
            out.append("    };")
        else:
            out.append("    args: Record<string, never>;")
        out.append(f"    result: {command['result']};")
        out.append("  };")
    out.append("}")
    return "\n".join(out) + "\n"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def main(argv):
    if len(argv) != 4 or argv[1] not in ("commands", "shell", "ts"):
        sys.exit(__doc__)
    try:
        rules, commands = read_list(argv[2])
    except (ListError, tomllib.TOMLDecodeError) as error:
        sys.exit(f"{argv[2]}: {error}")
    out = Path(argv[3])
    if argv[1] == "ts":
        write(out, ts_module(commands))
    elif argv[1] == "shell":
        write(out / "shell" / "shell_operations.h", shell_header(commands))
    else:
        write(out / "commands" / "command_calls.h", calls_header(rules, commands))
        write(out / "commands" / "command_work.h", work_header(commands))
        write(out / "commands" / "command_entries.h", entries_header(commands))


if __name__ == "__main__":
    main(sys.argv)
