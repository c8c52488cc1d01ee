#pragma once
// ASCII text rules of HTTP, file names and the encoding labels: case, white space, tokens, header
// values. Case here never depends on the C locale: only the 26 ASCII letters change.
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// The white space sets the trimming below takes.
inline constexpr std::string_view kSpaceOrTab = " \t";
inline constexpr std::string_view kHttpWhiteSpace = " \t\r\n";
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\f\r";

char ascii_lower(char c);
char ascii_upper(char c);
std::string ascii_lowered(std::string_view text);
std::string ascii_uppered(std::string_view text);
// Equal but for the case of ASCII letters.
bool ascii_iequals(std::string_view a, std::string_view b);
// Ends with `suffix` but for the case of ASCII letters.
bool ascii_iends_with(std::string_view text, std::string_view suffix);

// UTF-8 text upper-cased by full Unicode case mapping ("poſt" is "POST", "ß" is "SS") when every
// character of the result is ASCII; nullopt otherwise. For matching names drawn from ASCII, such
// as HTTP methods, the way a Unicode-aware caller would upper-case them.
std::optional<std::string> ascii_upper_case_mapping(std::string_view text);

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
