#include "shell/gtk/web_view_setup.h"

namespace quarn::shell {

namespace {

// Left to itself, the web process keeps the memory a long session made it take: it releases memory
// only under pressure, which by default it measures against the whole machine's memory. It counts
// its footprint as the private dirty pages of its anonymous mappings; at every poll above the
// conservative threshold it drops caches and trims the C heap, and above the strict one it also
// collects the script heap and discards compiled code. Only the latter gives back what a session
// leaves: signed in, the page settles at about 30 MB; after a working session (60-110 MB) the
// caches alone come down to about 52 MB, a strict release to 37 MB. So the strict threshold sits
// between the two, and the poll is slow enough that the strict release, run at each poll while a
// session is busy, leaves the finders' timings with 5,000 rows as they were (bench/suites/finder).
// No kill threshold: the process is never killed for its size.
WebKitMemoryPressureSettings* memory_pressure_settings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, 100);  // MB
  // Each threshold is checked against the other's current value as it is set: strict first.
  webkit_memory_pressure_settings_set_strict_threshold(settings, 0.45);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.4);
  webkit_memory_pressure_settings_set_poll_interval(settings, 5.0);  // seconds
  return settings;
}

}  // namespace

WebKitWebContext* make_context(bool automation) {
  char* data_dir = g_build_filename(g_get_user_data_dir(), "zolt-quarn", "webview", nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), "zolt-quarn", "webview", nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitMemoryPressureSettings* pressure = memory_pressure_settings();
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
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
