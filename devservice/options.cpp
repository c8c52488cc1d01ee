/*
 * Turns the command line into filled settings, or into a message and an exit code that tell the
 * caller to stop. The arguments are read once from left to right, and small parsers check the
 * values that have a set form. The first bad flag or value ends the parse, and the settings
 * gathered so far are dropped. A flag given twice keeps its last value.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "channels.h"
#include "creators.h"

namespace devservice {
namespace {

bool all_digits(const std::string& text) {
  // An empty text must be refused by itself, since all_of is true for an empty range. The unsigned
  // char parameter keeps bytes above 127 from reaching isdigit as negative numbers, which is
  // undefined.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<int> parse_port(const std::string& text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "80a" yields 80 with end on the "a";
  // comparing end with the text's end refuses it. "70000" parses but fails the range.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return std::nullopt;
  return value;
}

std::optional<int> parse_result_limit(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for int is reported through ec, so it is refused here and never reaches the
  // range check.
  if (!all_digits(text) || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kMaxResultLimit) return std::nullopt;
  return value;
}

// "WIDTHxHEIGHT" with even sides from 16 to 4096, as the H.264 encoder needs.
bool parse_clip_size(const std::string& text, Options& options) {
  // Splits at the first "x": "320x240" gives "320" and "240", while "320x240x2" leaves "240x2",
  // which the digit check refuses.
  const auto cross = text.find('x');
  if (cross == std::string::npos) return false;
  const auto side = [](const std::string& digits) -> std::optional<int> {
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (!all_digits(digits) || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (value < 16 || value > 4096 || value % 2 != 0) return std::nullopt;
    return value;
  };
  const auto width = side(text.substr(0, cross));
  const auto height = side(text.substr(cross + 1));
  // Both sides must pass before either is stored, so a failed parse leaves options as they were.
  if (!width || !height) return false;
  options.clip_width = *width;
  options.clip_height = *height;
  return true;
}

// Absent options are what make the caller stop; the usage text follows the problem after a blank
// line.
ParsedOptions failure(std::string message) { return {std::nullopt, std::move(message) + "\n\n" + usage_text(), 2}; }

}  // namespace

std::string usage_text() {
  // Defaults are read from a fresh Options, so the printed text follows a changed default.
  const Options defaults;
  return "Usage: quarn-devservice [flags]\n"
         "  --port N              port on 127.0.0.1 (default " +
         std::to_string(defaults.port) +
         "; 0 picks a free port)\n"
         "  --frontend DIR        serve the built front end from DIR at / (default: none)\n"
         "  --test-controls       enable the /__test/ controls (default: off)\n"
         "  --demo-password TEXT  password of the demo accounts (default: " +
         defaults.demo_password +
         ")\n"
         "  --whatsapp-code DIGITS  fixed 6-digit WhatsApp code (default: a random code per send)\n"
         "  --result-limit N      most results of a finder's search (default: " +
         std::to_string(CreatorCatalogue::kDefaultResultLimit) + " creators, " +
         std::to_string(ChannelCatalogue::kDefaultMaxLimit) +
         " channels)\n"
         "  --make-clip FILE      write a test clip (MP4, or WebM for a .webm name) to FILE and exit\n"
         "  --clip-size WxH       its picture size (default " +
         std::to_string(defaults.clip_width) + "x" + std::to_string(defaults.clip_height) +
         ")\n"
         "  --help                show this text\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") return {std::nullopt, usage_text(), 0};
    if (flag == "--test-controls") {
      options.test_controls = true;
      continue;
    }
    // Unknown names are refused before a value is looked for, so a mistyped last flag is reported
    // as unknown, not as lacking a value.
    if (flag != "--port" && flag != "--frontend" && flag != "--demo-password" && flag != "--whatsapp-code" &&
        flag != "--make-clip" && flag != "--clip-size" && flag != "--result-limit") {
      return failure("Unknown flag: " + flag);
    }
    if (i + 1 >= args.size()) return failure(flag + " needs a value.");
    // Takes the next argument whatever it looks like: "--frontend --help" sets the folder to
    // "--help" and shows no help.
    const std::string& value = args[++i];
    if (flag == "--port") {
      auto port = parse_port(value);
      if (!port) return failure("--port needs a number from 0 to 65535.");
      options.port = *port;
    } else if (flag == "--frontend") {
      options.frontend_dir = value;
    } else if (flag == "--make-clip") {
      options.make_clip = value;
    } else if (flag == "--clip-size") {
      if (!parse_clip_size(value, options))
        return failure("--clip-size needs WIDTHxHEIGHT, even sides from 16 to 4096.");
    } else if (flag == "--result-limit") {
      options.result_limit = parse_result_limit(value);
      if (!options.result_limit)
        return failure("--result-limit needs a whole number from 1 to " + std::to_string(kMaxResultLimit) + ".");
    } else if (flag == "--demo-password") {
      if (value.size() < 8) return failure("--demo-password needs at least 8 characters.");
      options.demo_password = value;
    } else {
      // Only --whatsapp-code can reach this branch, because of the name check above. A new flag
      // with a value needs both a name there and a branch of its own, or its value would be tested
      // as a code.
      if (!all_digits(value) || value.size() != 6) return failure("--whatsapp-code needs exactly 6 digits.");
      options.whatsapp_code = value;
    }
  }
  return {options, {}, 0};
}

}  // namespace devservice
