/*
 * Upper-cases a method before comparing it with the four allowed names, so a match is returned in
 * upper case.
 */
#include "service/method_name.h"

#include "text/ascii_text.h"

namespace quarn {

std::optional<std::string> allowed_method(std::string_view method) {
  auto upper = ascii_upper_case_mapping(method);
  if (!upper) return std::nullopt;
  for (std::string_view allowed : {"GET", "POST", "PUT", "DELETE"}) {
    if (*upper == allowed) return upper;
  }
  return std::nullopt;
}

}  // namespace quarn
