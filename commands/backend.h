#pragma once
// The one entry point through which the shell (and quarn-call) runs backend commands by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "service/command_result.h"
#include "service/json.h"

namespace quarn {

struct ApiState;
class WorkerPool;

class Backend {
 public:
  // service_origin: e.g. "https://example.com" (no trailing slash). Builds ApiState with a fresh
  // client, and removes in the background what killed runs left behind.
  explicit Backend(std::string service_origin);
  ~Backend();  // waits for commands still running
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Runs `command` with its argument object exactly as the page passes it.
  // Unknown commands and arguments that do not fit are answered with a description and nothing runs.
  // `logout` and `cancel_save` run inline and call `done` before dispatch returns; the task commands run on the
  // worker pool and call `done` on a worker thread. A task never waits behind another's network or
  // disk wait.
  // For the shell's cheap chunk path, `chunk` may also be a JSON binary value (Json::binary) holding
  // the bytes; JSON text from the page can never produce one.
  void dispatch(std::string_view command, const Json& args, std::function<void(CommandResult)> done);

  // The program is closing: every transfer in flight ends now and later ones fail at once, so
  // that the commands still running answer and the destructor returns promptly. A save in flight
  // removes what it wrote, and the open reaction uploads are discarded.
  void stop();

  // Blocking convenience for tools and tests: dispatch and wait for the answer.
  CommandResult call(std::string_view command, const Json& args);

  ApiState& state();
  const std::string& service_origin() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarn
