#pragma once
// A finished run's notice on GTK: a desktop notification whose click comes back to the engine.
#include <gtk/gtk.h>

#include "shell/engine_base.h"
#include "shell/work_notice.h"

namespace quarn::shell {

// GNOME's own notification service starts the program again by its bus name to deliver a click,
// and this program owns no bus name (every start is its own instance); the freedesktop server
// sends the click back over the program's own connection. Call before the application starts.
void prefer_freedesktop_notifications();

class Notice {
 public:
  Notice(GtkApplication* app, EngineBase& engine);
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

  void notify(const FinishedNotice& notice);

 private:
  static void on_show_screen(GSimpleAction*, GVariant* screen, gpointer self);

  GtkApplication* app_;
  EngineBase& engine_;
};

}  // namespace quarn::shell
