/*
 * Holds one process-wide exit status, 0 until stop_run() sets it to 1.
 */
#include "shell/run_status.h"

#include <cstdio>
#include <string>

#include "shell/app_config.h"
#include "shell/event_loop.h"

namespace quarn::shell {

namespace {

int status = 0;

std::string failure(std::string_view cause) {
  return "error while running " + std::string(kProductName) + ": " + std::string(cause);
}

}  // namespace

// Leaves the status alone, so run_status() does not reflect this failure.
void print_failure(std::string_view cause) { std::fprintf(stderr, "%s\n", failure(cause).c_str()); }

void stop_run(std::string_view message) {
  std::fprintf(stderr, "%s\n", std::string(message).c_str());
  // Set before the loop is told to end.
  status = 1;
  quit_event_loop();
}

void fail_run(std::string_view cause) { stop_run(failure(cause)); }

int run_status() { return status; }

}  // namespace quarn::shell
