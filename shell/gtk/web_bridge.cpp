#include "shell/gtk/web_bridge.h"

#include <string>

#include "shell/app_config.h"

namespace quarn::shell {

namespace {

WebKitUserScript* app_page_script(const char* source) {
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const char* const allow_list[] = {app_pages.c_str(), nullptr};
  return webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
}

}  // namespace

void WebBridge::attach(WebKitUserContentManager* content) const {
  for (const std::string& source : engine_.page_scripts()) {
    WebKitUserScript* script = app_page_script(source.c_str());
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

}  // namespace quarn::shell
