/*
 * Maps each command name to a function that reads its arguments and returns the work bound to
 * them. Dispatch looks the entry up, calls its read function on the caller's thread, then runs the
 * returned work there or on a worker, as the entry says. An empty work means the arguments did not
 * fit, and the reader holds the reason. Reading touches no backend state; that comes in only as
 * the parameter of the work.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "commands/file_commands.h"
#include "commands/service_commands.h"
#include "files/save_registry.h"

namespace quarn {
namespace {

CommandWork read_http_json(ArgReader& in) {
  auto method = in.text("method");
  auto path = in.text("path");
  auto body = in.any_optional("body");
  auto headers = in.text_map_optional("headers");
  const auto timeout_ms = in.whole_number_optional("timeoutMs");
  // The required values are dereferenced below, which is only valid once ok() has shown that every
  // read succeeded.
  if (!in.ok()) return {};
  // The work owns its arguments, because a worker may run it after dispatch has returned and the
  // caller's JSON is gone.
  return [a = HttpJsonArgs{std::move(*method), std::move(*path), std::move(body), std::move(headers), timeout_ms}](
             ApiState& s) { return http_json(s, a); };
}

// Only the wording shown when is_save_id refuses an id; the check itself lives in that function,
// so the two must change together.
constexpr std::string_view kSaveIdRule = "1 to 64 letters, digits or hyphens";

CommandWork read_save_download(ArgReader& in) {
  auto path = in.text("path");
  auto filename = in.text("filename");
  // A missing id leaves the save unnamed, but a malformed one refuses the command instead of being
  // dropped.
  auto save_id = in.text_as_optional("saveId", is_save_id, kSaveIdRule);
  if (!in.ok()) return {};
  return [path = std::move(*path), filename = std::move(*filename), save_id = std::move(save_id)](ApiState& s) {
    return save_download(s, path, filename, save_id);
  };
}

// The id is required here, unlike in save_download, since there is nothing to cancel without one.
CommandWork read_cancel_save(ArgReader& in) {
  auto save_id = in.text_as("saveId", is_save_id, kSaveIdRule);
  if (!in.ok()) return {};
  return [save_id = std::move(*save_id)](ApiState& s) { return cancel_save(s, save_id); };
}

CommandWork read_save_text_file(ArgReader& in) {
  auto filename = in.text("filename");
  auto text = in.text("text");
  if (!in.ok()) return {};
  return [filename = std::move(*filename), text = std::move(*text)](ApiState& s) {
    return save_text_file(s, filename, text);
  };
}

CommandWork read_upload_begin(ArgReader& in) {
  // No argument is read, yet the check still matters: the reader has already failed if it was
  // given, say, an array instead of an object.
  if (!in.ok()) return {};
  return [](ApiState& s) { return studio_upload_begin(s); };
}

CommandWork read_upload_chunk(ArgReader& in) {
  auto id = in.text("id");
  // Accepts a JSON array or a binary value; either way the work holds its own byte vector.
  auto chunk = in.bytes("chunk");
  if (!in.ok()) return {};
  return [id = std::move(*id), chunk = std::move(*chunk)](ApiState& s) { return studio_upload_chunk(s, id, chunk); };
}

// All five arguments are required, but only as text; studio_merge itself checks the job id and
// looks up the upload.
CommandWork read_merge(ArgReader& in) {
  auto job_id = in.text("jobId");
  auto layout = in.text("layout");
  auto commentary = in.text("commentary");
  auto upload_id = in.text("uploadId");
  auto webcam_name = in.text("webcamName");
  if (!in.ok()) return {};
  return [job_id = std::move(*job_id), layout = std::move(*layout), commentary = std::move(*commentary),
          upload_id = std::move(*upload_id), webcam_name = std::move(*webcam_name)](ApiState& s) {
    return studio_merge(s, job_id, layout, commentary, upload_id, webcam_name);
  };
}

CommandWork read_logout(ArgReader& in) {
  if (!in.ok()) return {};
  return [](ApiState& s) { return logout(s); };
}

// logout answers before dispatch returns, so a call the page makes after it already meets the new
// session. cancel_save answers at once too: it only sets a signal, and must not wait for a worker
// behind the very saves it ends.
constexpr std::array kCommands{
    CommandEntry{"http_json", RunsOn::worker, read_http_json},
    CommandEntry{"save_download", RunsOn::worker, read_save_download},
    CommandEntry{"cancel_save", RunsOn::caller, read_cancel_save},
    CommandEntry{"save_text_file", RunsOn::worker, read_save_text_file},
    CommandEntry{"studio_upload_begin", RunsOn::worker, read_upload_begin},
    CommandEntry{"studio_upload_chunk", RunsOn::worker, read_upload_chunk},
    CommandEntry{"studio_merge", RunsOn::worker, read_merge},
    CommandEntry{"logout", RunsOn::caller, read_logout},
};

}  // namespace

// Names must match exactly, including case. The returned pointer leads into the constant table, so
// it stays valid for the whole run.
const CommandEntry* find_command(std::string_view name) {
  const auto entry =
      std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandEntry& e) { return e.name == name; });
  return entry == kCommands.end() ? nullptr : &*entry;
}

}  // namespace quarn
