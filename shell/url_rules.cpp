#include "shell/url_rules.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "shell/app_config.h"

namespace quarn::shell {

bool is_app_uri(std::string_view uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri.starts_with(prefix);
}

namespace {

// A host to go to: not empty, and neither a blank nor a control character, written or escaped.
bool is_host_name(const char* host) {
  if (!host || !*host) return false;
  char* decoded = g_uri_unescape_string(host, nullptr);
  const std::string_view text = decoded ? std::string_view(decoded) : std::string_view(host);
  const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
  g_free(decoded);
  return clean && decoded;
}

}  // namespace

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
    if (scheme == allowed && (!needs_host || is_host_name(host))) {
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
