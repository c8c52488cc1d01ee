// The input is a response's Content-Type value, a newline, then the body's bytes. They go the
// relay's way: charset label -> text -> JSON body. The text is always valid UTF-8, and the body
// (in both of the relay's blank rules) always serialises.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "service/relay_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarn::fuzz::require;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> content_type;
  if (const auto newline = bytes.find('\n'); newline != std::string_view::npos) {
    content_type = std::string(bytes.substr(0, newline));
    bytes.remove_prefix(newline + 1);
  }

  const std::string text = quarn::decode_response_text(bytes, content_type);
  try {
    (void)quarn::Json(text).dump();
  } catch (const quarn::Json::exception&) {
    require(false, "decoded text is valid UTF-8");
  }
  for (const bool blank_is_empty_object : {true, false}) {
    const quarn::Json body = quarn::body_from_text(text, blank_is_empty_object);
    try {
      (void)body.dump();
    } catch (const quarn::Json::exception&) {
      require(false, "the JSON body serialises");
    }
    if (body.is_object() && body.size() == 1 && body.contains("raw")) {
      require(body["raw"] == text, "text that is not JSON is relayed unchanged as raw");
    }
  }
  return 0;
}
