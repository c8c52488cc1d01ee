// quarn-call: one command per stdin line, {"command": "http_json", "args": {...}}, one answer per
// stdout line in the bridge's envelope, {"ok":true,"value":…} or {"ok":false,"error":"sentence"}.
// All lines share one backend session.
#include <cstring>
#include <iostream>
#include <string>

#include "commands/backend.h"
#include "commands/reply_text.h"
#include "quarn_settings/service_origin.h"
#include "service/relay_common.h"

namespace {

void print_usage() {
  std::cerr << "usage: quarn-call [--origin URL]\n"
               "Reads one command per line on stdin as JSON {\"command\": NAME, \"args\": {...}} and prints one\n"
               "answer per line: {\"ok\":true,\"value\":VALUE} or {\"ok\":false,\"error\":SENTENCE}. The default\n"
               "origin is "
            << quarn::build::kServiceOrigin << ".\n";
}

quarn::CommandResult answer_line(quarn::Backend& backend, const std::string& line) {
  // The same depth limit as the window's bridge: a deeply nested line is refused, not recursed into.
  const quarn::Json request = quarn::parse_json_strict(line).value_or(nullptr);
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string()) {
    return quarn::CommandResult::failure("Each line must be a JSON object with a command name.");
  }
  const quarn::Json args = request.contains("args") ? request["args"] : quarn::Json::object();
  return backend.call(request["command"].get<std::string>(), args);
}

}  // namespace

int main(int argc, char** argv) {
  std::string origin = quarn::build::kServiceOrigin;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--origin") == 0 && i + 1 < argc) {
      origin = argv[++i];
    } else {
      print_usage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  while (!origin.empty() && origin.back() == '/') origin.pop_back();

  try {
    quarn::Backend backend(origin);
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::cout << quarn::reply_text(answer_line(backend, line)) << std::endl;
    }
  } catch (const std::exception& e) {
    std::cerr << "http client: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
