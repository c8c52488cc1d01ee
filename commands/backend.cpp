#include "commands/backend.h"

#include <future>

#include "commands/api_state.h"
#include "commands/command_table.h"
#include "commands/worker_pool.h"
#include "files/download_file.h"
#include "files/upload_store.h"

namespace quarn {
namespace {

constexpr const char* kCouldNotRun = "That command could not run. Retry.";
constexpr const char* kCouldNotStart = "That command could not start. Retry.";

// Runs a command's work; only resource exhaustion throws (memory, threads, handles), and the call
// still answers. Only running out of memory for the answer itself could escape, and that ends the
// process either way.
CommandResult run_work(const CommandWork& work, ApiState& state) noexcept {  // NOLINT(bugprone-exception-escape)
  try {
    return work(state);
  } catch (...) {
    return CommandResult::failure(kCouldNotRun);
  }
}

}  // namespace

struct Backend::Impl {
  explicit Impl(std::string origin) {
    state.service_origin = std::move(origin);
    state.client.with([&](ClientHandle& client) { client = build_http_client(state.stop); });
  }
  ApiState state;
  WorkerPool pool;  // declared last, so it drains its tasks before the state goes away
};

Backend::Backend(std::string service_origin) : impl_(std::make_unique<Impl>(std::move(service_origin))) {
  // What runs that were killed left behind goes at the start of the next: partial downloads and
  // reaction uploads that no running process holds. On a worker, so the window need not wait.
  impl_->pool.post([] {
    remove_left_over_downloads();
    remove_ended_uploads();
  });
}

Backend::~Backend() = default;

void Backend::dispatch(std::string_view command, const Json& args, std::function<void(CommandResult)> done) {
  const CommandEntry* entry = find_command(command);
  if (entry == nullptr) {
    done(CommandResult::failure("There is no command named " + std::string(command) + "."));
    return;
  }
  CommandWork work;
  std::string problem;
  try {
    ArgReader in(command, args);
    work = entry->read(in);
    if (!work) problem = in.problem();
  } catch (...) {
    done(CommandResult::failure(kCouldNotRun));
    return;
  }
  if (!work) {
    done(CommandResult::failure(std::move(problem)));
    return;
  }
  if (entry->runs_on == RunsOn::caller) {
    done(run_work(work, impl_->state));
    return;
  }
  // The task holds the only copy of `done` until it is posted; a task that cannot be posted is
  // handed back to answer here.
  auto answer = std::make_shared<std::function<void(CommandResult)>>(std::move(done));
  const bool posted =
      impl_->pool.post([this, work = std::move(work), answer] { (*answer)(run_work(work, impl_->state)); });
  if (!posted) (*answer)(CommandResult::failure(kCouldNotStart));
}

void Backend::stop() {
  impl_->state.stop->stop();
  // Nothing can take a reaction upload any more; its file goes now, not when the process ends.
  discard_uploads(impl_->state.uploads);
}

CommandResult Backend::call(std::string_view command, const Json& args) {
  std::promise<CommandResult> answer;
  auto future = answer.get_future();
  dispatch(command, args, [&answer](CommandResult result) { answer.set_value(std::move(result)); });
  return future.get();
}

ApiState& Backend::state() { return impl_->state; }

const std::string& Backend::service_origin() const { return impl_->state.service_origin; }

}  // namespace quarn
