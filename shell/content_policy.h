#pragma once
#include <string>
#include <string_view>

namespace quarn::shell {

// The page's Content-Security-Policy header value. The bridge's chunk endpoint lives on the
// program's own origin, so it follows the service origin in connect-src. The injected scripts are
// user scripts, which the policy does not govern, so they need no hash.
std::string content_security_policy(std::string_view service_origin, std::string_view app_origin);

}  // namespace quarn::shell
