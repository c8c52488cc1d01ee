// The engine's own floor for bench/suites/shell: a GTK window holding a web view with the program's
// context and settings (shell/gtk/web_view_setup.h) that loads an empty page, or with --page the page
// at that address (the suite's static copy of the program's first page). Started by WebKitWebDriver
// with --automation, exactly like the program, so the figures are measured the same way.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/web_view_setup.h"

namespace {

gboolean automation = FALSE;
char* page = nullptr;

void on_activate(GtkApplication* app, gpointer) {
  using namespace quarn::shell;
  WebKitWebContext* context = make_context(automation);
  WebKitSettings* settings = make_settings(false);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "is-controlled-by-automation", automation, nullptr));
  g_object_unref(settings);
  if (automation) hand_view_to_automation(context, view);
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, page ? page : "about:blank");
  gtk_widget_show_all(window);
  g_object_unref(context);
}

}  // namespace

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("com.zoltquarn.BareWindow", G_APPLICATION_NON_UNIQUE);
  const GOptionEntry options[] = {
      {"automation", 0, 0, G_OPTION_ARG_NONE, &automation, "Let a WebDriver session drive the window", nullptr},
      {"page", 0, 0, G_OPTION_ARG_STRING, &page, "Load this address instead of an empty page", "URI"},
      {},
  };
  g_application_add_main_option_entries(G_APPLICATION(app), options);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), nullptr);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  g_free(page);
  return status;
}
