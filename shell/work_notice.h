#pragma once
// The rules behind a finished run's notification: what the page may ask to show, and the event
// that takes the page back to the screen the run belongs to.
#include <optional>
#include <string>
#include <string_view>

namespace quarn::shell {

inline constexpr const char* kNoticeRefused = "notify_finished needs `screen`, `title` and `body` as short texts.";

struct FinishedNotice {
  std::string screen;
  std::string title;
  std::string body;
};

// The notice `notify_finished` asked for; nullopt when a text is empty or too long, or the screen is
// not a screen id.
std::optional<FinishedNotice> checked_notice(FinishedNotice notice);

// The script that tells the page to show `screen`; nullopt when `screen` is not a screen id.
std::optional<std::string> show_screen_script(std::string_view screen);

}  // namespace quarn::shell
