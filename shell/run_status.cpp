/*
 * Keeps the process's exit status, 0 until stop_run sets it to 1 and ends the event loop; a later
 * stop changes nothing back.
 */
#include "shell/run_status.h"

#include <cstdio>
#include <string>

#include "shell/event_loop.h"

namespace quarn::shell {

namespace {
int status = 0;
}

void stop_run(std::string_view message) {
  std::fprintf(stderr, "%s\n", std::string(message).c_str());
  status = 1;
  quit_event_loop();
}

void fail_run(std::string_view cause) { stop_run("error while running ZOLT Quarn: " + std::string(cause)); }

int run_status() { return status; }

}  // namespace quarn::shell
