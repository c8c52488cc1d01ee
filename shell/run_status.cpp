#include "shell/run_status.h"

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace quarn::shell {

namespace {
int status = 0;
}

void stop_run(std::string_view message) {
  std::fprintf(stderr, "%s\n", std::string(message).c_str());
  status = 1;
  if (GApplication* app = g_application_get_default()) g_application_quit(app);
}

void fail_run(std::string_view cause) { stop_run("error while running ZOLT Quarn: " + std::string(cause)); }

int run_status() { return status; }

}  // namespace quarn::shell
