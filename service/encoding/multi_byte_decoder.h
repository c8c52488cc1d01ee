#pragma once
// The Encoding Standard's decoders for the legacy multi-byte encodings, in replacement mode: each
// error becomes one U+FFFD. They read the whole body at once; the relay never decodes a stream.
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// Decodes bytes to UTF-8 when `encoding` names a multi-byte encoding (Shift_JIS, EUC-JP,
// ISO-2022-JP, EUC-KR, gb18030, GBK, Big5); nullopt for any other name.
std::optional<std::string> decode_multi_byte(std::string_view bytes, std::string_view encoding);

}  // namespace quarn
