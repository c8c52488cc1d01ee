#include "shell/debugger_environment.h"

#include <algorithm>
#include <array>

#include "text/ascii_text.h"

namespace quarn::shell {

namespace {

constexpr std::string_view kAutomationVariable = "WEBKIT_INSPECTOR_SERVER";

constexpr std::array<std::string_view, 5> kDebuggerVariables = {
    // WebKitGTK: the remote inspector, and the same over HTTP and WebSocket.
    kAutomationVariable,
    "WEBKIT_INSPECTOR_HTTP_SERVER",
    // WebView2: browser switches such as --remote-debugging-port, which the runtime adds to the
    // program's own options, and the script debugger's pipe.
    "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
    "WEBVIEW2_PIPE_FOR_SCRIPT_DEBUGGER",
    "WEBVIEW2_WAIT_FOR_SCRIPT_DEBUGGER",
};

}  // namespace

bool opens_page_to_debugger(std::string_view name) {
  return std::ranges::any_of(kDebuggerVariables,
                             [name](std::string_view variable) { return ascii_iequals(name, variable); });
}

bool drives_automation(std::string_view name) { return ascii_iequals(name, kAutomationVariable); }

}  // namespace quarn::shell
