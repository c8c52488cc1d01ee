/*
 * Checks a finished-work request coming from the page and builds the script that sends the page
 * back to a screen. Both steps apply the same screen id rule, so an id accepted in a notice also
 * yields a script.
 */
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

std::optional<std::string> text_arg(const Json& args, const char* key, std::size_t limit) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return std::nullopt;
  std::string text = args[key].get<std::string>();
  // The limit counts bytes, not characters: 61 two-byte letters make 122 bytes and are refused as
  // a title.
  if (text.empty() || text.size() > limit) return std::nullopt;
  return text;
}

}  // namespace

std::optional<FinishedNotice> read_finished_notice(const Json& args) {
  auto screen = text_arg(args, "screen", kMaxScreen);
  auto title = text_arg(args, "title", kMaxTitle);
  auto body = text_arg(args, "body", kMaxBody);
  if (!screen || !is_screen_id(*screen) || !title || !body) return std::nullopt;
  return FinishedNotice{std::move(*screen), std::move(*title), std::move(*body)};
}

std::optional<std::string> show_screen_script(std::string_view screen) {
  if (!is_screen_id(screen)) return std::nullopt;
  return std::string("window.dispatchEvent(new CustomEvent('") + kShowScreenEvent + "', {detail: '" +
         std::string(screen) + "'}));";
}

}  // namespace quarn::shell
