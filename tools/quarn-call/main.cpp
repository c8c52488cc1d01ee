// quarn-call: one command per stdin line, {"command": "http_json", "args": {...}}, one answer per
// stdout line in the bridge's envelope, {"ok":true,"value":…} or {"ok":false,"error":"sentence"}.
// All lines share one backend session. With --parallel each line starts as soon as it is read, as
// the page's calls do, so that one line can act on another still running (cancel_save on a save).
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <string>

#include "commands/backend.h"
#include "commands/reply_text.h"
#include "quarn_settings/service_origin.h"
#include "service/relay_common.h"
#include "tools/quarn-call/input_lines.h"

namespace {

void print_usage() {
  std::cerr << "usage: quarn-call [--origin URL] [--parallel]\n"
               "Reads one command per line on stdin as JSON {\"command\": NAME, \"args\": {...}} and prints one\n"
               "answer per line: {\"ok\":true,\"value\":VALUE} or {\"ok\":false,\"error\":SENTENCE}. The default\n"
               "origin is "
            << quarn::build::kServiceOrigin
            << ".\n"
               "--parallel starts each line as soon as it is read instead of after the previous answer, and\n"
               "prints each answer when it comes, after its line's number (counting non-blank lines from 1)\n"
               "and a tab.\n";
}

// Runs one line and hands its answer to `done` (on a worker thread for a task command).
void run_line(quarn::Backend& backend, const std::string& line, std::function<void(quarn::CommandResult)> done) {
  // The same depth limit as the window's bridge: a deeply nested line is refused, not recursed into.
  const quarn::Json request = quarn::parse_json_strict(line).value_or(nullptr);
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string()) {
    done(quarn::CommandResult::failure("Each line must be a JSON object with a command name."));
    return;
  }
  const quarn::Json args = request.contains("args") ? request["args"] : quarn::Json::object();
  backend.dispatch(request["command"].get<std::string>(), args, std::move(done));
}

}  // namespace

int main(int argc, char** argv) {
  std::string origin = quarn::build::kServiceOrigin;
  bool parallel = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--origin") == 0 && i + 1 < argc) {
      origin = argv[++i];
    } else if (std::strcmp(argv[i], "--parallel") == 0) {
      parallel = true;
    } else {
      print_usage();
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  while (!origin.empty() && origin.back() == '/') origin.pop_back();

  // Before the backend starts any thread.
  quarn::tool::InputLines input;
  try {
    std::mutex output;  // outlives the backend, whose destructor lets the last answers print
    quarn::Backend backend(origin);
    for (int number = 1;;) {
      const auto next = input.next();
      if (!next) break;
      const std::string& line = *next;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      if (!parallel) {
        std::promise<quarn::CommandResult> answer;
        run_line(backend, line, [&answer](quarn::CommandResult result) { answer.set_value(std::move(result)); });
        std::cout << quarn::reply_text(answer.get_future().get()) << std::endl;
        continue;
      }
      run_line(backend, line, [&output, number](const quarn::CommandResult& result) {
        const std::lock_guard lock(output);
        std::cout << number << '\t' << quarn::reply_text(result) << std::endl;
      });
      ++number;
    }
    // Told to end: as when the window closes, transfers in flight end now, and saves and uploads
    // remove what they wrote. The backend's destructor then waits for the lines still running,
    // whose answers print.
    if (input.end_signal() != 0) backend.stop();
  } catch (const std::exception& e) {
    std::cerr << "http client: " << e.what() << "\n";
    return 1;
  }
  // The exit status a shell expects of a program ended by a signal.
  return input.end_signal() != 0 ? 128 + input.end_signal() : 0;
}
