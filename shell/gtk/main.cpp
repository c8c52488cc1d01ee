// ZOLT Quarn: one window holding a web view that shows the embedded front end.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <cstdio>
#include <memory>

#include "commands/backend.h"
#include "shell/app_config.h"
#include "shell/debugger_environment.h"
#include "shell/gtk/main_window.h"
#include "shell/gtk/notice.h"
#include "shell/program_run.h"
#include "shell/run_status.h"

namespace {

using namespace quarn::shell;

struct Program {
  gboolean version = FALSE;
  WindowOptions window;
  ProgramRun run;
};

// WebKit reads its inspector servers' addresses from the environment once, when the first web
// context is made; without them it never listens. A WebDriver session names the one its driver
// connects to, so that one stays under --automation.
void forget_debugger_variables(bool automation) {
  char** names = g_listenv();
  for (char** name = names; *name; ++name) {
    if (opens_page_to_debugger(*name) && !(automation && drives_automation(*name))) g_unsetenv(*name);
  }
  g_strfreev(names);
}

const gchar* product_name(AtkObject*) { return kProductName.data(); }

// Screen readers announce the application by the name of the accessibility root, and GTK's root
// answers with the program's id (g_get_prgname), which must stay the id as it also names the
// window's class for the desktop. The root's class is GTK's own and has no setter for its name, so
// its name function is replaced: the application is announced as the product.
void name_accessible_application() { ATK_OBJECT_GET_CLASS(atk_get_root())->get_name = product_name; }

gint on_local_options(GApplication*, GVariantDict*, gpointer data) {
  auto* program = static_cast<Program*>(data);
  if (program->version) {
    std::printf("%s %s\n", kProductName.data(), kVersion.data());
    return 0;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr,
                 "%s needs a graphical desktop: no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?).\n",
                 kProductName.data());
    print_failure("cannot open display");
    return 1;
  }
  forget_debugger_variables(program->window.automation);
  gdk_set_program_class(kAppId);  // WM_CLASS; GTK's start-up would capitalise the id
  name_accessible_application();
  return -1;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* program = static_cast<Program*>(data);
  if (program->run.window()) return;
  program->run.start(
      [&](quarn::Backend& backend) { return std::make_unique<MainWindow>(app, backend, program->window); });
}

// Being told to end (the session ending, kill, Ctrl+C in a terminal) takes the way out that
// closing the window takes, so that saves and uploads in flight remove what they wrote.
gboolean on_end_signal(gpointer data) {
  auto* program = static_cast<Program*>(data);
  if (EngineBase* window = program->run.window()) {
    window->close();
  } else if (GApplication* app = g_application_get_default()) {
    g_application_quit(app);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!carries_page(kEmbeddedFileTable)) return kNoPageStatus;
  // The application id names the program to the desktop: WM_CLASS, the .desktop file, the icon.
  g_set_prgname(kAppId);
  g_set_application_name(kProductName.data());
  prefer_freedesktop_notifications();

  Program program;
  GtkApplication* app = gtk_application_new(kAppId, G_APPLICATION_NON_UNIQUE);
  const GOptionEntry options[] = {
      {"version", 0, 0, G_OPTION_ARG_NONE, &program.version, "Print the version and exit", nullptr},
      // For automated tests only, so left out of --help.
      {"automation", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &program.window.automation,
       "Let a WebDriver session (WebKitWebDriver) drive the window", nullptr},
      {"test-mock-capture", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &program.window.mock_capture,
       "Offer a fake camera and microphone", nullptr},
      {},
  };
  g_application_add_main_option_entries(G_APPLICATION(app), options);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_local_options), &program);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &program);
  for (const int end : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(end, on_end_signal, &program);
  const int status = program.run.finish(g_application_run(G_APPLICATION(app), argc, argv));
  g_object_unref(app);
  return status;
}
