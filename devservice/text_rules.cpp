#include "text_rules.h"

#include <cctype>

namespace devservice {

std::string trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t start = 0;
  size_t end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

size_t utf8_length(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string link_platform(std::string_view link) {
  const std::string text = ascii_lower(trim(link));
  if (contains(text, "youtube.com/") || contains(text, "youtu.be/")) return "youtube";
  if (contains(text, "tiktok.com/")) return "tiktok";
  return {};
}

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
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) || c == '-' || c == '_') {
      slug.push_back(static_cast<char>(c));
    } else {
      break;
    }
  }
  return slug.empty() ? "video" : slug;
}

bool link_requests_failure(std::string_view link) { return contains(ascii_lower(link), "unavailable"); }

uint64_t stable_hash(std::string_view text) {
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace devservice
