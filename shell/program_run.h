#pragma once
// One run of the program, the same on every platform: the page the build must carry, the backend
// made for the service, the window the platform builds on it, and the way out once the event loop
// has ended. A platform's main checks the page, starts the run once its event loop can take work,
// and finishes it after the loop.
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "commands/backend.h"
#include "shell/app_config.h"
#include "shell/embedded_files.h"
#include "shell/engine_base.h"

namespace quarn::shell {

// The exit status of a build that lacks its page.
inline constexpr int kNoPageStatus = 101;

// Whether `files` hold the page; when they do not, says so on standard error. The configuration
// is compiled in, so a build without its page cannot run.
bool carries_page(std::span<const EmbeddedFile> files);

class ProgramRun {
 public:
  using WindowMaker = std::function<std::unique_ptr<EngineBase>(Backend& backend)>;

  ProgramRun() = default;
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Makes the backend for the service at `service_origin`, then the window on it. Either failing
  // stops the run with its cause (shell/run_status.h), and the event loop ends.
  void start(const WindowMaker& make_window, std::string_view service_origin = kServiceOrigin);

  // The window, once it has been made.
  EngineBase* window() const { return window_.get(); }

  // After the event loop: takes the close path, which the loop can end without (a failed start),
  // so that the backend's workers are free to finish at once, and lets the window go. Returns the
  // status the process ends with.
  int finish(int loop_status);

 private:
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<EngineBase> window_;  // refers to backend_, so it is declared after it and goes first
};

}  // namespace quarn::shell
