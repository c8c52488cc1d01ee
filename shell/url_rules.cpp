#include "shell/url_rules.h"

#include <glib.h>

#include <array>

#include "shell/app_config.h"

namespace quarn::shell {

bool is_app_uri(std::string_view uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri.starts_with(prefix);
}

std::optional<std::string> openable_url(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kAllowed{"http", "https", "mailto", "tel"};
  const std::string text(url);
  GError* error = nullptr;
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (!parsed) {
    g_clear_error(&error);
    return std::nullopt;
  }
  std::optional<std::string> result;
  const std::string_view scheme = g_uri_get_scheme(parsed);  // GLib lower-cases it
  const char* host = g_uri_get_host(parsed);
  const bool needs_host = scheme == "http" || scheme == "https";
  for (auto allowed : kAllowed) {
    if (scheme == allowed && (!needs_host || (host && *host))) {
      char* normalised = g_uri_to_string(parsed);
      result = normalised;
      g_free(normalised);
      break;
    }
  }
  g_uri_unref(parsed);
  return result;
}

}  // namespace quarn::shell
