/*
 * Moves work onto GLib's default main context and ends the default application's run.
 */
#include "shell/event_loop.h"

#include <gio/gio.h>

#include <utility>

#include "shell/gtk/c_callback.h"

namespace quarn::shell {

void on_main_thread(std::function<void()> task) {
  auto* owned = new std::function<void()>(std::move(task));
  // A caller that already owns the context runs the task before this returns; the destroy notify
  // then deletes it.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        shielded([data] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void quit_event_loop() {
  if (GApplication* app = g_application_get_default()) g_application_quit(app);
}

}  // namespace quarn::shell
