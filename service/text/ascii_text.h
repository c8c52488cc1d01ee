#pragma once
// ASCII text rules of HTTP and of the encoding labels: case, white space, tokens, header values.
#include <string>
#include <string_view>

namespace quarn {

// The white space sets the trimming below takes.
inline constexpr std::string_view kSpaceOrTab = " \t";
inline constexpr std::string_view kHttpWhiteSpace = " \t\r\n";
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\f\r";

char ascii_lower(char c);
std::string ascii_lowered(std::string_view text);
// Equal but for the case of ASCII letters.
bool ascii_iequals(std::string_view a, std::string_view b);

// The text without any of `chars` at its start, its end, or both.
std::string_view trim_start(std::string_view text, std::string_view chars);
std::string_view trim_end(std::string_view text, std::string_view chars);
std::string_view trim(std::string_view text, std::string_view chars);

// An RFC 9110 token: one or more letters, digits and !#$%&'*+-.^_`|~.
bool is_http_token(std::string_view text);

// Text a header value or a quoted string may hold: tabs, visible characters, blanks and bytes
// above 0x7F; never another control character.
bool is_header_value_text(std::string_view text);

}  // namespace quarn
