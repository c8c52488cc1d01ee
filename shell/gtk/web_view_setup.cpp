#include "shell/gtk/web_view_setup.h"

namespace quarn::shell {

WebKitWebContext* make_context(bool automation) {
  char* data_dir = g_build_filename(g_get_user_data_dir(), "zolt-quarn", "webview", nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), "zolt-quarn", "webview", nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The web process runs whatever the page does, so it runs confined: in namespaces of its own under
  // bubblewrap, behind a system call filter and unable to gain privileges, reaching the session bus
  // only through a filtering proxy. WebKit allows this only before the context starts a web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // Everything the page loads is compiled in: caching it again only costs memory and start-up time.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_automation_allowed(context, automation);
  return context;
}

WebKitSettings* make_settings(bool mock_capture) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_mock_capture_devices(settings, mock_capture);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The page is flat 2D: compositing through GL only adds start-up time and memory (measured
  // ~100 ms and ~40 MiB less without it). Capture is driven by timers, not by video frame callbacks.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

void hand_view_to_automation(WebKitWebContext* context, WebKitWebView* view) {
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "ZOLT Quarn");
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer view) { return view; }), view);
                   }),
                   view);
}

}  // namespace quarn::shell
