#pragma once
// Environment variables through which whoever starts the program could open its page to a
// debugger: the web engine reads them when its web context or environment is made and then serves
// the page, bridge and all, to anyone on the machine who connects. Turning the view's developer
// tools off does not close that door, so the program forgets these variables before it makes one.
#include <string_view>

namespace quarn::shell {

// Whether the variable `name` opens the page to a debugger (WebKitGTK's inspector servers,
// WebView2's extra browser arguments and script debugger). Windows reads environment names
// without regard to case, so neither does this.
bool opens_page_to_debugger(std::string_view name);

// Whether `name` is the variable through which a WebDriver session reaches the window it drives
// (WebKitWebDriver names its inspector address so); only a run for automated tests keeps it.
bool drives_automation(std::string_view name);

}  // namespace quarn::shell
