#pragma once
// Text rules the service applies to what clients send: trimming, case, links and search words.
#include <cstdint>
#include <string>
#include <string_view>

namespace devservice {

// ASCII white space (space, tab, line feed, carriage return, form feed, vertical tab) off both ends.
std::string trim(std::string_view text);
bool contains(std::string_view text, std::string_view part);
// Number of Unicode scalar values in UTF-8 text (stray continuation bytes are not counted).
size_t utf8_length(std::string_view text);

// "tiktok", "youtube" or empty text, by the same substring rule the desktop front end applies.
std::string link_platform(std::string_view link);
// A short identifier of the linked video made only of letters, digits, "-" and "_" ("video" if none).
std::string video_slug(std::string_view link);
// A link that asks the stand-in service to fail its job, so clients can exercise their failure paths.
bool link_requests_failure(std::string_view link);

// A stable 64-bit hash (FNV-1a), the same on every platform and run.
uint64_t stable_hash(std::string_view text);

}  // namespace devservice
