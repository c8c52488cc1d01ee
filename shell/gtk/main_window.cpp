/*
 * Builds the GTK window with its web view and joins both to the engine in EngineBase. The
 * constructor sets up context, scheme, bridge and signal handlers first and loads the page last,
 * so that the first load already passes through all of them. From then on, static handlers turn
 * WebKit and GTK signals into engine calls such as on_navigation or on_page_loaded, and the engine
 * acts through the private overrides, which pass the work to the view, the window, Desktop,
 * AppRequests or Notice.
 */
#include "shell/gtk/main_window.h"

#include <optional>
#include <string>

#include "shell/app_config.h"
#include "shell/asset_lookup.h"
#include "shell/event_loop.h"
#include "shell/gtk/c_callback.h"
#include "shell/gtk/color_scheme.h"
#include "shell/gtk/context_menu.h"
#include "shell/gtk/permission_prompt.h"
#include "shell/gtk/shortcuts.h"
#include "shell/gtk/web_view_setup.h"
#include "shell/page_scripts.h"
#include "shell/run_status.h"

namespace quarn::shell {

namespace {

// The logo at the window manager's icon sizes, as rendered into the program at build time.
void set_window_icon(GtkWindow* window) {
  GList* icons = nullptr;
  for (const EmbeddedFile& file : kWindowIconTable) {
    const std::optional<std::string> png = decompress_asset(file);
    // An image that does not decompress is skipped, but a missing PNG loader ends the loop, since
    // the other icons would need it too.
    if (!png) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) break;
    // The loader has to be closed before its image is complete; a failed write or close leaves
    // this size out.
    const bool ok =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr);
    if (GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr) {
      // The pixbuf belongs to the loader, which is released below, so the list takes its own
      // reference.
      icons = g_list_append(icons, g_object_ref(pixbuf));
    }
    g_object_unref(loader);
  }
  // With no usable image the window keeps the icon it would have had anyway.
  if (icons) {
    gtk_window_set_default_icon_list(icons);
    gtk_window_set_icon_list(window, icons);
  }
  // GTK holds its own references to the icons by now; this drops only those of the local list.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, Backend& backend, const WindowOptions& options)
    : EngineBase(backend, kEmbeddedFileTable, kWebKitBridgeScript) {
  WebKitWebContext* context = make_context(options.automation);
  // Has to come before the load at the end of the constructor, whose address uses this scheme.
  requests_.register_on(context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = make_settings(options.mock_capture);
  // Built with g_object_new because the context, the content manager and the automation flag can
  // be set only while the view is constructed.
  view_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                   "settings", settings, "is-controlled-by-automation", options.automation, nullptr));
  // The view keeps its own reference to the settings, as it does to the content manager and the
  // context released further down.
  g_object_unref(settings);
  // Attached before the page loads, so that the bridge is in place for the first document.
  bridge_.attach(content);
  g_object_unref(content);
  if (options.automation) hand_view_to_automation(context, view_);

  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, kProductName.data());
  gtk_window_set_role(window_, "main");
  gtk_window_set_default_size(window_, kDefaultWidth, kDefaultHeight);
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  set_window_icon(window_);
  ask_user_for_media(view_, window_);
  follow_color_scheme();
  limit_context_menu(view_);
  install_shortcuts(app, GTK_APPLICATION_WINDOW(window_), view_);
  notice_ = std::make_unique<Notice>(app, *this);

  // These handlers get a bare `this`, so the MainWindow must outlive the signals of the view and
  // the window. They are connected before the load so that its navigation is already put to the
  // engine.
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  // A WebDriver session that ends closes the view; the window goes with it.
  g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  // Whatever closes the window (its close button, a shortcut, the session) takes the close path.
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  // A new widget starts with a floating reference, which the container takes over; the window then
  // owns the view, and no unref is needed here.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, (std::string(kAppOrigin) + "/").c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  g_object_unref(context);
}

// The view only ever shows the program's own pages. A link the user follows to the outside goes to
// the system's handler instead; anything else that would leave is dropped.
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self) {
  // FALSE leaves other kinds of decision to WebKit's default. Requests for a new window reach the
  // engine through the "create" signal instead.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  return shielded(TRUE, [&] { return decide_navigation(decision, static_cast<MainWindow*>(self)); });
}

gboolean MainWindow::decide_navigation(WebKitPolicyDecision* decision, MainWindow* self) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The engine gets the address and whether a user gesture caused the navigation, and answers
  // whether the view may go there. A missing address is passed as an empty string. FALSE then lets
  // WebKit go on, while TRUE below says that the decision has been made here.
  if (self->on_navigation(uri ? uri : "", webkit_navigation_action_is_user_gesture(action))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning no view swallows the request: the engine decides what becomes of its address.
GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  shielded([&] { static_cast<MainWindow*>(self)->on_new_window(uri ? uri : ""); });
  return nullptr;
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  // close() is also what the handler for end signals in main.cpp calls, so both ways of ending the
  // program meet in the engine.
  shielded([&] { static_cast<MainWindow*>(self)->close(); });
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // Earlier load stages are ignored. WebKit reports FINISHED after a failed load as well, so this
  // alone does not prove that the page is there.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<MainWindow*>(self)->on_page_loaded();
}

void MainWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  // WebKit may have no title for the page, and the engine then gets an empty string.
  const char* title = webkit_web_view_get_title(view);
  shielded([&] { static_cast<MainWindow*>(self)->on_title_changed(title ? title : ""); });
}

// A web process that never showed the page means the web view runtime cannot run here.
void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // The flag tells the engine whether the program itself ended the process through WebKit's API,
  // as opposed to a crash or a memory limit. Only when the engine returns false does the run count
  // as failed.
  if (!window->on_page_process_gone(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)) {
    fail_run("the web view runtime (WebKitGTK 4.1) could not start its web process.");
  }
}

// This override and the next need no state of the window: the exchange identifies the request to
// answer or read.
void MainWindow::serve(Exchange& request, WebResponse response) { AppRequests::serve(request, std::move(response)); }

void MainWindow::read_body(Exchange& request, std::size_t limit, BodySink done) {
  AppRequests::read_body(request, limit, std::move(done));
}

// Desktop calls `done` with the outcome, usually after this has returned, so callers must not
// count on a result at once.
void MainWindow::open_uri(const std::string& uri, ReplySink done) { desktop_.open_uri(uri, std::move(done)); }

void MainWindow::open_file(const std::string& path, ReplySink done) { desktop_.open_file(path, std::move(done)); }

void MainWindow::reveal_path(const std::string& path, ReplySink done) { desktop_.reveal(path, std::move(done)); }

bool MainWindow::window_is_active() const { return gtk_window_is_active(window_); }

// The notice object is created in the constructor, after the base class, so the engine must not
// notify while its own constructor runs.
void MainWindow::notify(const FinishedNotice& notice) { notice_->notify(notice); }

void MainWindow::present_window() { gtk_window_present(window_); }

void MainWindow::run_script(const std::string& script) {
  // The length -1 makes WebKit read up to the first NUL, so a script must not contain one. The
  // null world runs it among the page's own scripts, and without a callback neither its result nor
  // an error comes back.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void MainWindow::set_title(const std::string& title) { gtk_window_set_title(window_, title.c_str()); }

void MainWindow::reload_page() { webkit_web_view_reload(view_); }

void MainWindow::quit() { quit_event_loop(); }

}  // namespace quarn::shell
