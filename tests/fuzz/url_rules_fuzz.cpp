// The input is an address, and also the rest of an address on the program's own origin. The rules
// that decide what leaves the window are held to what GLib reads in the same text: GLib is what the
// Linux desktop's handlers parse an address with, and it read the own origin's requests before.
//
//   is_app_uri: an address it takes is one GLib reads (where it reads it at all) as the scheme
//     "zolt-quarn" and the host "app", with no user and no port.
//   app_request_target: the path is GLib's decoding of it, or empty exactly where GLib's strict
//     decoder refuses it; the query holds each name that exactly one "&"-separated pair gives (the
//     name decoded by GLib), with GLib's decoding of its value, and no other; the order of the pairs
//     changes nothing.
//   openable_url: what it hands on is one of the four schemes, lower-cased, as GLib reads the scheme
//     too; it holds no blank or control character; it is taken again unchanged. For http and https,
//     where GLib parses it, GLib reads the same host, port and user as libcurl does.
#include <curl/curl.h>
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/app_config.h"
#include "shell/url_rules.h"
#include "text/ascii_text.h"

namespace {

using quarn::fuzz::require;
using Query = std::map<std::string, std::string, std::less<>>;

struct GlibText {
  char* text;
  ~GlibText() { g_free(text); }
  std::optional<std::string> value() const { return text ? std::optional<std::string>(text) : std::nullopt; }
};

std::optional<std::string> glib_unescaped(std::string_view text) {
  const std::string copy(text);
  return GlibText{g_uri_unescape_string(copy.c_str(), nullptr)}.value();
}

std::vector<std::string_view> split_pairs(std::string_view query) {
  std::vector<std::string_view> pairs;
  while (true) {
    const auto amp = query.find('&');
    pairs.push_back(query.substr(0, amp));
    if (amp == std::string_view::npos) return pairs;
    query.remove_prefix(amp + 1);
  }
}

// The query as a reader that takes no side would have it: GLib decodes every name and value, and a
// name more than one pair gives is nobody's.
Query expected_query(std::string_view query) {
  std::map<std::string, int> count;
  Query values;
  std::vector<std::string> broken;
  for (const std::string_view pair : split_pairs(query)) {
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    const auto name = glib_unescaped(pair.substr(0, equals));
    if (!name) continue;
    ++count[*name];
    const auto value = glib_unescaped(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
    if (value) {
      values[*name] = *value;
    } else {
      broken.push_back(*name);
    }
  }
  for (const auto& name : broken) values.erase(name);
  std::erase_if(values, [&](const auto& entry) { return count[entry.first] != 1; });
  return values;
}

std::string reversed_pairs(std::string_view query) {
  auto pairs = split_pairs(query);
  std::ranges::reverse(pairs);
  std::string joined(pairs.front());
  for (std::size_t i = 1; i < pairs.size(); ++i) joined.append("&").append(pairs[i]);
  return joined;
}

void check_app_request(std::string_view rest) {
  const std::string uri = std::string(quarn::shell::kAppOrigin) + "/" + std::string(rest);
  const auto target = quarn::shell::app_request_target(uri);
  require(target.has_value(), "an address on the own origin is read");

  std::string_view address = std::string_view(uri).substr(quarn::shell::kAppOrigin.size());
  address = address.substr(0, address.find('#'));
  const auto mark = address.find('?');
  const auto path = glib_unescaped(address.substr(0, mark));
  require(target->path == path.value_or(""), "the path is decoded as GLib decodes it, and refused where it refuses");
  if (mark == std::string_view::npos) {
    require(target->query.empty(), "an address without a query has none");
    return;
  }
  const std::string_view query = address.substr(mark + 1);
  require(target->query == expected_query(query), "the query holds each name one pair gives, as GLib decodes it");

  const std::string reordered =
      std::string(quarn::shell::kAppOrigin) + std::string(address.substr(0, mark + 1)) + reversed_pairs(query);
  const auto again = quarn::shell::app_request_target(reordered);
  require(again && again->query == target->query, "the order of the pairs changes nothing");
}

void check_app_uri(const std::string& uri) {
  if (!quarn::shell::is_app_uri(uri)) return;
  GUri* parsed =
      g_uri_parse(uri.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (!parsed) return;
  const bool own = std::string_view(g_uri_get_scheme(parsed)) == quarn::shell::kAppScheme &&
                   g_strcmp0(g_uri_get_host(parsed), "app") == 0 && g_uri_get_userinfo(parsed) == nullptr &&
                   g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  require(own, "an address taken as the own origin's is read by GLib with its scheme and host");
}

struct CurlParts {
  std::string host;
  std::optional<std::string> user;
  std::optional<std::string> port;
};

std::optional<std::string> curl_part(CURLU* url, CURLUPart part, unsigned int flags = CURLU_URLDECODE) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// The authority ("user@host:port") of an http(s) address, as written.
std::string_view authority_of(std::string_view address) {
  const auto start = address.find("//");
  if (start == std::string_view::npos) return {};
  const auto rest = address.substr(start + 2);
  return rest.substr(0, rest.find_first_of("/?#"));
}

void check_web_address(const std::string& opened) {
  // Escapes, several "@" or several "[" in the authority are read by different rules in the two
  // libraries, and nothing the program decides rests on the host (it hands on any host of the four
  // schemes): the readings are compared where the authority is plainly written.
  const std::string_view authority = authority_of(opened);
  if (authority.find('%') != std::string_view::npos || std::ranges::count(authority, '@') > 1 ||
      std::ranges::count(authority, '[') > 1) {
    return;
  }
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  require(curl_url_set(url.get(), CURLUPART_URL, opened.c_str(), 0) == CURLUE_OK, "libcurl reads what it wrote");
  std::string host = curl_part(url.get(), CURLUPART_HOST).value_or("");
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  // Whether there is a user at all, as written: libcurl refuses to decode some users (control
  // characters), which is no sign that the address has none.
  const auto user = curl_part(url.get(), CURLUPART_USER, 0);
  const auto port = curl_part(url.get(), CURLUPART_PORT);

  // GLib is asked not to turn an international name into its ASCII form, which libcurl leaves to
  // the resolver: both then name the host as written.
  GUri* parsed =
      g_uri_parse(opened.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), nullptr);
  if (!parsed) return;  // GLib's stricter rules refuse some addresses libcurl takes; nothing to compare
  auto glib_host = g_uri_get_host(parsed) ? glib_unescaped(g_uri_get_host(parsed)) : std::nullopt;
  // An IPv6 zone id ("[::1%eth0]") names an interface of this machine, and the two read its
  // escaping differently (libcurl also takes a bare "%" before it, GLib keeps it in the host): the
  // address itself is what must agree.
  if (curl_part(url.get(), CURLUPART_ZONEID)) {
    const std::string raw_host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    glib_host = raw_host.substr(0, raw_host.find('%'));
  }
  const bool same_host = glib_host && quarn::ascii_iequals(*glib_host, host);
  const bool same_user = (g_uri_get_user(parsed) != nullptr) == user.has_value();
  const int glib_port = g_uri_get_port(parsed);
  const bool same_port = glib_port == -1 ? !port.has_value() : port == std::to_string(glib_port);
  g_uri_unref(parsed);
  require(same_host, "GLib reads the host libcurl reads");
  require(same_user, "GLib and libcurl agree whether there is a user");
  require(same_port, "GLib reads the port libcurl reads");
}

void check_openable(const std::string& url) {
  const auto opened = quarn::shell::openable_url(url);
  if (!opened) return;
  const std::string_view scheme = std::string_view(*opened).substr(0, opened->find(':'));
  require(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel",
          "only http, https, mailto and tel are handed on, lower-cased");
  require(std::ranges::none_of(*opened, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }),
          "what is handed on holds no blank or control character");
  require(quarn::shell::openable_url(*opened) == opened, "what is handed on is taken again unchanged");
  const GlibText glib_scheme{g_uri_parse_scheme(opened->c_str())};
  require(glib_scheme.value() == std::string(scheme), "GLib reads the same scheme");
  if (scheme == "http" || scheme == "https") check_web_address(*opened);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // No address a web view hands over holds a NUL, and GLib reads C strings.
  if (input.find('\0') != std::string::npos) return -1;
  check_app_request(input);
  check_app_uri(input);
  check_openable(input);
  return 0;
}
