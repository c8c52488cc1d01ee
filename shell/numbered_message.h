#pragma once
// The framing of a message channel that answers nothing by itself (WebView2's chrome.webview): a
// call goes out as "<number> <call>" and its reply comes back as "<number> <reply>", so that the
// bridge script can settle the right call however the replies are ordered. The number is the
// script's own token; the program only hands it back.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarn::shell {

// A number longer than this is no number the bridge script wrote.
inline constexpr std::size_t kMaxMessageNumber = 64;

struct NumberedMessage {
  std::string number;
  std::string_view call;  // the rest of the message, after the one space
};

// Splits a message; nullopt when it does not start with a number (1 to kMaxMessageNumber visible
// ASCII characters) and a space. Such a message cannot be answered: no call waits under it.
std::optional<NumberedMessage> split_numbered_message(std::string_view message);

// The reply to the call numbered `number`.
std::string numbered_reply(std::string_view number, std::string_view reply);

}  // namespace quarn::shell
