/*
 * Turns the key bindings into window actions that close the window or change the page's zoom.
 * install_shortcuts makes one action per kActions entry and ties it to run through a
 * heap-allocated Target, while set_accels registers the keys bound to that shortcut. A key press
 * then reaches run by way of GTK, and run reads from the Target what to do.
 */
#include "shell/gtk/shortcuts.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shell/shortcut_rules.h"

namespace quarn::shell {

namespace {

guint keyval_of(Key key) {
  switch (key) {
    case Key::q:
      return GDK_KEY_q;
    case Key::w:
      return GDK_KEY_w;
    case Key::r:
      return GDK_KEY_r;
    case Key::equal:
      return GDK_KEY_equal;
    case Key::plus:
      return GDK_KEY_plus;
    case Key::minus:
      return GDK_KEY_minus;
    case Key::zero:
      return GDK_KEY_0;
    case Key::keypad_add:
      return GDK_KEY_KP_Add;
    case Key::keypad_subtract:
      return GDK_KEY_KP_Subtract;
    case Key::keypad_zero:
      return GDK_KEY_KP_0;
    case Key::f5:
      return GDK_KEY_F5;
    case Key::reload:
      return GDK_KEY_Reload;
    case Key::back:
      return GDK_KEY_Back;
    case Key::forward:
      return GDK_KEY_Forward;
    case Key::left:
      return GDK_KEY_Left;
    case Key::right:
      return GDK_KEY_Right;
    case Key::home:
      return GDK_KEY_Home;
  }
  // Reached only by a value outside the cases above; VoidSymbol stands for no key.
  return GDK_KEY_VoidSymbol;
}

GdkModifierType modifiers_of(Modifiers held) {
  unsigned mask = 0;
  if (held.control) mask |= GDK_CONTROL_MASK;
  if (held.shift) mask |= GDK_SHIFT_MASK;
  if (held.alt) mask |= GDK_MOD1_MASK;
  return static_cast<GdkModifierType>(mask);
}

// Each shortcut is a window action ("win.<name>") that its keys are accelerators of.
struct Action {
  Shortcut shortcut;
  const char* name;
};

// A shortcut needs an entry here to work: bindings for one that is missing are never registered.
// "stay" gets an action although run does nothing for it, so its keys are taken as accelerators
// and have no effect.
constexpr std::array kActions{
    Action{Shortcut::close, "close"},       Action{Shortcut::zoom_in, "zoom-in"},
    Action{Shortcut::zoom_out, "zoom-out"}, Action{Shortcut::zoom_reset, "zoom-reset"},
    Action{Shortcut::stay, "stay"},
};

// The window and view are borrowed; only the Target itself is freed with the signal handler.
struct Target {
  GtkWindow* window;
  WebKitWebView* view;
  Shortcut shortcut;
};

void run(GSimpleAction*, GVariant*, gpointer data) {
  const auto* target = static_cast<const Target*>(data);
  if (target->shortcut == Shortcut::close) {
    // Exactly as the close button does; the program ends with the window.
    gtk_window_close(target->window);
  } else if (target->shortcut != Shortcut::stay) {
    const double level = webkit_web_view_get_zoom_level(target->view);
    webkit_web_view_set_zoom_level(target->view, zoom_level_after(target->shortcut, level));
  }
}

void set_accels(GtkApplication* app, const Action& action) {
  // gtk_accelerator_name returns allocated text, so names owns the strings while accels holds bare
  // pointers to them for the call below.
  std::vector<std::unique_ptr<gchar, decltype(&g_free)>> names;
  for (const KeyBinding& binding : key_bindings()) {
    if (binding.shortcut != action.shortcut) continue;
    names.emplace_back(gtk_accelerator_name(keyval_of(binding.key), modifiers_of(binding.held)), &g_free);
  }
  std::vector<const gchar*> accels;
  for (const auto& name : names) accels.push_back(name.get());
  // GTK reads the list up to the null; a shortcut without bindings passes the null alone, which
  // clears its accelerators.
  accels.push_back(nullptr);
  gtk_application_set_accels_for_action(app, (std::string("win.") + action.name).c_str(), accels.data());
}

}  // namespace

void install_shortcuts(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view) {
  for (const Action& action : kActions) {
    GSimpleAction* simple = g_simple_action_new(action.name, nullptr);
    // The target lives as long as the action, which the window holds.
    g_signal_connect_data(
        simple, "activate", G_CALLBACK(run), new Target{GTK_WINDOW(window), view, action.shortcut},
        [](gpointer data, GClosure*) { delete static_cast<Target*>(data); }, GConnectFlags{});
    g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(simple));
    g_object_unref(simple);
    set_accels(app, action);
  }
}

}  // namespace quarn::shell
