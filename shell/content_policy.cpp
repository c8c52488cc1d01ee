/*
 * Builds the policy as one string; scripts have no directive of their own and so fall back to
 * default-src 'self'.
 */
#include "shell/content_policy.h"

namespace quarn::shell {

std::string content_security_policy(std::string_view service_origin, std::string_view app_origin) {
  std::string policy = "default-src 'self'; connect-src 'self' ";
  policy += service_origin;
  policy += ' ';
  policy += app_origin;
  policy +=
      "; img-src 'self' data: https: blob:"
      "; media-src 'self' blob: mediastream:"
      "; style-src 'self' 'unsafe-inline'";
  return policy;
}

}  // namespace quarn::shell
