#include "shell/work_notice.h"

namespace quarn::shell {

namespace {

// The page listens for this event to switch screens.
constexpr const char* kShowScreenEvent = "zolt-quarn-show-screen";
constexpr std::size_t kMaxScreen = 40;
constexpr std::size_t kMaxTitle = 120;
constexpr std::size_t kMaxBody = 600;

// A screen id as the page names screens: lower-case words joined by hyphens.
bool is_screen_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxScreen) return false;
  for (char c : id) {
    // Quotes, backslashes and spaces fail here, which is why show_screen_script can place the id
    // between single quotes without escaping it.
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

bool fits(const std::string& text, std::size_t limit) { return !text.empty() && text.size() <= limit; }

}  // namespace

std::optional<FinishedNotice> checked_notice(FinishedNotice notice) {
  const bool fitting = is_screen_id(notice.screen) && fits(notice.title, kMaxTitle) && fits(notice.body, kMaxBody);
  return fitting ? std::optional(std::move(notice)) : std::nullopt;
}

std::optional<std::string> show_screen_script(std::string_view screen) {
  if (!is_screen_id(screen)) return std::nullopt;
  return std::string("window.dispatchEvent(new CustomEvent('") + kShowScreenEvent + "', {detail: '" +
         std::string(screen) + "'}));";
}

}  // namespace quarn::shell
