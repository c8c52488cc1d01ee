/*
 * Builds the backend and then the window, turning a standard exception from either into a stopped
 * run. start() therefore returns normally on failure, and finish() picks the outcome up from
 * run_status().
 */
#include "shell/program_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "shell/asset_lookup.h"
#include "shell/run_status.h"

namespace quarn::shell {

bool carries_page(std::span<const EmbeddedFile> files) {
  if (find_asset(files, "/index.html")) return true;
  std::fprintf(stderr, "%s was built without its page (/index.html).\n", kProductName.data());
  return false;
}

void ProgramRun::start(const WindowMaker& make_window, std::string_view service_origin) {
  try {
    backend_ = std::make_unique<Backend>(std::string(service_origin));
  } catch (const std::exception& e) {
    stop_run(std::string("http client: ") + e.what());
    return;
  }
  try {
    window_ = make_window(*backend_);
  } catch (const std::exception& e) {
    fail_run(std::string("the window could not be built: ") + e.what());
  }
}

int ProgramRun::finish(int loop_status) {
  if (window_) window_->close();
  // Released while backend_ is still alive, because the window refers to it.
  window_.reset();
  return loop_status != 0 ? loop_status : run_status();
}

}  // namespace quarn::shell
