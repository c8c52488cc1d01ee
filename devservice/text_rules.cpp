/*
 * Small stateless functions that classify and reduce client text; links are matched by plain
 * substring search, not parsed as URLs.
 */
#include "text_rules.h"

#include "text/ascii_text.h"

namespace devservice {

std::string trim(std::string_view text) { return std::string(quarn::trim(text, " \t\n\r\f\v")); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Counts the bytes that are not of the form 10xxxxxx: "é" is C3 A9, and only C3 counts, giving 1.
size_t utf8_length(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string link_platform(std::string_view link) {
  const std::string text = quarn::ascii_lowered(trim(link));
  if (contains(text, "youtube.com/") || contains(text, "youtu.be/")) return "youtube";
  if (contains(text, "tiktok.com/")) return "tiktok";
  return {};
}

// Takes what follows the first "v=", or else the last path segment: "host/abc123/?t=5" is cut at
// the "?", loses its trailing slash and gives "abc123". The slug ends at 32 characters or at the
// first character outside its set.
std::string video_slug(std::string_view link) {
  const std::string text = trim(link);
  size_t start = text.find("v=");
  if (start != std::string::npos) {
    start += 2;
  } else {
    size_t end = text.find_first_of("?#");
    if (end == std::string::npos) end = text.size();
    while (end > 0 && text[end - 1] == '/') --end;
    start = text.rfind('/', end == 0 ? 0 : end - 1);
    start = start == std::string::npos ? 0 : start + 1;
  }
  std::string slug;
  for (size_t i = start; i < text.size() && slug.size() < 32; ++i) {
    // isalnum needs an unsigned value; a negative char would be undefined behaviour.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) || c == '-' || c == '_') {
      slug.push_back(static_cast<char>(c));
    } else {
      break;
    }
  }
  return slug.empty() ? "video" : slug;
}

bool link_requests_failure(std::string_view link) { return contains(quarn::ascii_lowered(link), "unavailable"); }

uint64_t stable_hash(std::string_view text) {
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace devservice
