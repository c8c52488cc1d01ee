/*
 * Splits a call from its number and puts the number back before the reply.
 */
#include "shell/numbered_message.h"

namespace quarn::shell {

std::optional<NumberedMessage> split_numbered_message(std::string_view message) {
  const std::size_t space = message.find(' ');
  // For "12 ping" the space is at 2, which is also the number's length; the returned `call` points
  // into `message`, which must outlive it.
  if (space == 0 || space == std::string_view::npos || space > kMaxMessageNumber) return std::nullopt;
  const std::string_view number = message.substr(0, space);
  for (const char c : number) {
    if (c <= ' ' || c > '~') return std::nullopt;
  }
  return NumberedMessage{std::string(number), message.substr(space + 1)};
}

std::string numbered_reply(std::string_view number, std::string_view reply) {
  std::string text;
  text.reserve(number.size() + 1 + reply.size());
  text.append(number).append(1, ' ').append(reply);
  return text;
}

}  // namespace quarn::shell
