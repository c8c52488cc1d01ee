#pragma once
#include <string_view>

namespace quarn::shell {

// Prints "error while running ZOLT Quarn: <cause>", for a failure before there is an event loop
// to end.
void print_failure(std::string_view cause);

// Stops the program: prints `message` and ends the event loop with a failure status.
void stop_run(std::string_view message);

// stop_run with "error while running ZOLT Quarn: <cause>".
void fail_run(std::string_view cause);

// The status the process ends with.
int run_status();

}  // namespace quarn::shell
