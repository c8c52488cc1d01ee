#pragma once
// Text decoding by charset label, as browsers do it (WHATWG Encoding Standard).
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// The canonical encoding name for a label ("latin1" -> "windows-1252"), or nullopt when the label
// names no encoding. Surrounding ASCII white space is ignored; letters match without case.
std::optional<std::string_view> encoding_for_label(std::string_view label);

// Decodes bytes to UTF-8 with the named encoding (a canonical name from encoding_for_label).
// A byte-order mark at the start overrides the encoding and is removed; invalid sequences become
// U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view encoding_name);

// The charset parameter of a Content-Type value, unquoted; nullopt when there is none.
std::optional<std::string> charset_parameter(std::string_view content_type);

}  // namespace quarn
