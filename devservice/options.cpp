#include "options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace devservice {
namespace {

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<int> parse_port(const std::string& text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return std::nullopt;
  return value;
}

ParsedOptions failure(std::string message) { return {std::nullopt, std::move(message) + "\n\n" + usage_text(), 2}; }

}  // namespace

std::string usage_text() {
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
    if (flag != "--port" && flag != "--frontend" && flag != "--demo-password" && flag != "--whatsapp-code") {
      return failure("Unknown flag: " + flag);
    }
    if (i + 1 >= args.size()) return failure(flag + " needs a value.");
    const std::string& value = args[++i];
    if (flag == "--port") {
      auto port = parse_port(value);
      if (!port) return failure("--port needs a number from 0 to 65535.");
      options.port = *port;
    } else if (flag == "--frontend") {
      options.frontend_dir = value;
    } else if (flag == "--demo-password") {
      if (value.size() < 8) return failure("--demo-password needs at least 8 characters.");
      options.demo_password = value;
    } else {
      if (!all_digits(value) || value.size() != 6) return failure("--whatsapp-code needs exactly 6 digits.");
      options.whatsapp_code = value;
    }
  }
  return {options, {}, 0};
}

}  // namespace devservice
