/*
 * Turns a command name and its JSON arguments into one CommandResult, handed to a callback.
 * dispatch() decodes the arguments on the caller's thread through prepare(), which yields a
 * self-contained closure. That closure then runs either right there or on a pool thread, and
 * call() wraps the same path in a promise for callers that want to block. Every command works on
 * the one ApiState held by Impl, so commands on different threads meet at its locks.
 */
#include "service/backend.h"

#include <future>

#include "files/file_commands.h"
#include "service/api_state.h"
#include "service/command_args.h"
#include "service/service_commands.h"
#include "service/worker_pool.h"

namespace quarn {
namespace {

using Work = std::function<CommandResult(ApiState&)>;

// A decoded command. The work owns its arguments by value, because it may run after dispatch() has
// returned and the JSON is gone.
struct Prepared {
  Work work;            // empty when the arguments do not fit
  std::string problem;  // the description when they do not
  bool runs_inline = false;
};

// Decodes the arguments of a known command into the work to run; nullopt for an unknown name.
std::optional<Prepared> prepare(std::string_view command, const Json& args) {
  ArgReader in(command, args);
  Prepared p;
  if (command == "http_json") {
    HttpJsonArgs a;
    auto method = in.text("method");
    auto path = in.text("path");
    a.body = in.any_optional("body");
    a.headers = in.text_map_optional("headers");
    a.timeout_ms = in.whole_number_optional("timeoutMs");
    // Required values are dereferenced only after ok(), once every argument has been read. The
    // optional ones above need no dereference, so they can be stored earlier.
    if (in.ok()) {
      a.method = std::move(*method);
      a.path = std::move(*path);
      p.work = [a = std::move(a)](ApiState& s) { return http_json(s, a); };
    }
  } else if (command == "save_download") {
    auto path = in.text("path");
    auto filename = in.text("filename");
    if (in.ok()) {
      p.work = [path = std::move(*path), filename = std::move(*filename)](ApiState& s) {
        return save_download(s, path, filename);
      };
    }
  } else if (command == "save_text_file") {
    auto file_name = in.text("fileName");
    auto text = in.text("text");
    if (in.ok()) {
      p.work = [file_name = std::move(*file_name), text = std::move(*text)](ApiState& s) {
        return save_text_file(s, file_name, text);
      };
    }
  } else if (command == "studio_upload_begin") {
    if (in.ok()) p.work = [](ApiState& s) { return studio_upload_begin(s); };
  } else if (command == "studio_upload_chunk") {
    auto id = in.text("id");
    auto chunk = in.bytes("chunk");
    if (in.ok()) {
      p.work = [id = std::move(*id), chunk = std::move(*chunk)](ApiState& s) {
        return studio_upload_chunk(s, id, chunk);
      };
    }
  } else if (command == "studio_merge") {
    auto job_id = in.text("jobId");
    auto layout = in.text("layout");
    auto commentary = in.text("commentary");
    auto upload_id = in.text("uploadId");
    auto webcam_name = in.text("webcamName");
    if (in.ok()) {
      p.work = [job_id = std::move(*job_id), layout = std::move(*layout), commentary = std::move(*commentary),
                upload_id = std::move(*upload_id), webcam_name = std::move(*webcam_name)](ApiState& s) {
        return studio_merge(s, job_id, layout, commentary, upload_id, webcam_name);
      };
    }
  } else if (command == "logout") {
    // Logout runs on the dispatching thread, so it has finished and answered before dispatch()
    // returns instead of queueing behind pool tasks.
    p.runs_inline = true;
    if (in.ok()) p.work = [](ApiState& s) { return logout(s); };
  } else {
    // Kept apart from empty work, so that dispatch() can tell an unknown name from bad arguments.
    return std::nullopt;
  }
  if (!in.ok()) p.problem = in.problem();
  return p;
}

// Used when decoding or the work itself threw; the next sentence is for work the pool did not
// take, which therefore never began.
constexpr const char* kCouldNotRun = "That command could not run. Retry.";
constexpr const char* kCouldNotStart = "That command could not start. Retry.";

// Runs a command's work; only resource exhaustion throws (memory, threads, handles), and the call
// still answers.
CommandResult run_work(const Work& work, ApiState& state) noexcept {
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
    // The client shares this stop signal, which is how stop() reaches its transfers. A client that
    // cannot be built throws out of the Backend constructor.
    state.client.with([&](ClientHandle& client) { client = build_http_client(state.stop); });
  }
  ApiState state;
  WorkerPool pool;  // declared last, so it drains its tasks before the state goes away
};

Backend::Backend(std::string service_origin) : impl_(std::make_unique<Impl>(std::move(service_origin))) {}

// Defined here, where Impl is complete, as unique_ptr needs. Destruction sets no stop signal
// itself; stop() is what wakes waiting transfers.
Backend::~Backend() = default;

void Backend::dispatch(std::string_view command, Json args, std::function<void(CommandResult)> done) {
  std::optional<Prepared> prepared;
  try {
    prepared = prepare(command, args);
  } catch (...) {
    done(CommandResult::failure(kCouldNotRun));
    return;
  }
  if (!prepared) {
    done(CommandResult::failure("There is no command named " + std::string(command) + "."));
    return;
  }
  // Tested before runs_inline, so a logout with bad arguments answers with its problem and never
  // calls an empty function.
  if (!prepared->work) {
    done(CommandResult::failure(std::move(prepared->problem)));
    return;
  }
  if (prepared->runs_inline) {
    done(run_work(prepared->work, impl_->state));
    return;
  }
  // The task holds the only copy of `done` until it is posted; a task that cannot be posted is
  // handed back to answer here.
  auto answer = std::make_shared<std::function<void(CommandResult)>>(std::move(done));
  // The callback runs on the pool thread, straight after the work.
  const bool posted =
      impl_->pool.post([this, work = std::move(prepared->work), answer] { (*answer)(run_work(work, impl_->state)); });
  if (!posted) (*answer)(CommandResult::failure(kCouldNotStart));
}

void Backend::stop() { impl_->state.stop->stop(); }

CommandResult Backend::call(std::string_view command, Json args) {
  std::promise<CommandResult> answer;
  auto future = answer.get_future();
  // Capturing the local promise by reference relies on get() below blocking until the answer is
  // set. Calling this from a pool task ties up that worker while it waits.
  dispatch(command, std::move(args), [&answer](CommandResult result) { answer.set_value(std::move(result)); });
  return future.get();
}

ApiState& Backend::state() { return impl_->state; }

const std::string& Backend::service_origin() const { return impl_->state.service_origin; }

}  // namespace quarn
