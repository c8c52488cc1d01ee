/*
 * Collects a recording that arrives in chunks into one file per upload. begin_upload creates the
 * file and enters it in the store, append_upload_chunk grows it, and take_upload or
 * discard_uploads removes the entry. The store's lock covers the map and the byte counts, while
 * files are created, written and deleted outside it. remove_ended_uploads works from the names in
 * the folder instead of the store, so it depends on the id format that new_upload_id builds.
 */
#include "files/upload_store.h"

#include <atomic>
#include <system_error>

#include "files/file_limits.h"
#include "files/file_system.h"
#include "service/relay_common.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUploadFolderName = "zolt-quarn-desktop";
constexpr const char* kCouldNotStart = "Could not start the upload.";
constexpr const char* kChunkTooLarge = "That upload chunk is too large.";
constexpr const char* kExpired = "That recording expired. Record the reaction again.";
constexpr const char* kRecordingTooLarge = "That recording is too large. Record a shorter reaction.";
constexpr const char* kWriteFailed = "Could not write the reaction.";

// Keeps ids of one process distinct even when two clock readings are equal; atomic because ids are
// made outside the store's lock.
std::atomic<std::uint64_t> next_sequence{1};

// new_upload_id spells this prefix out itself, so the two must change together or leftovers are no
// longer recognised.
constexpr std::string_view kUploadPrefix = "up-";

std::string new_upload_id() {
  const std::uint64_t sequence = next_sequence.fetch_add(1);
  return "up-" + std::to_string(platform::process_id()) + "-" + std::to_string(platform::wall_clock_ns()) + "-" +
         std::to_string(sequence);
}

}  // namespace

fs::path upload_folder() { return platform::temporary_root() / kUploadFolderName; }

CommandResult begin_upload(SharedUploadStore& store) {
  const std::string id = new_upload_id();
  const fs::path folder = upload_folder();
  if (!platform::ensure_private_folder(folder)) return CommandResult::failure(kCouldNotStart);
  const fs::path file = folder / id;
  // Test the optional, not the descriptor in it: on Windows success returns an empty UniqueFd, and
  // a mutex named after the process id marks the run.
  auto hold = platform::create_private_file(file);
  if (!hold) return CommandResult::failure(kCouldNotStart);
  const bool usable = store.with([&](UploadStore& uploads) {
    uploads[id] = ReactionUpload{file, 0, std::move(*hold)};
  });
  if (!usable) return CommandResult::failure(kSessionLockFailed);
  return CommandResult::success(id);
}

CommandResult append_upload_chunk(SharedUploadStore& store, std::string_view id, std::span<const std::uint8_t> chunk) {
  // Answered before the lookup, so an empty chunk succeeds even for an unknown id.
  if (chunk.empty()) return CommandResult::success(nullptr);
  if (chunk.size() > kMaxUploadChunkBytes) return CommandResult::failure(kChunkTooLarge);

  std::optional<const char*> refusal;
  fs::path file;
  const bool usable = store.with([&](UploadStore& uploads) {
    const auto entry = uploads.find(std::string(id));
    if (entry == uploads.end()) {
      refusal = kExpired;
    } else if (entry->second.bytes_received + chunk.size() > kMaxReactionBytes) {
      // The limit itself is allowed: were it 100 with 90 received, 10 more bytes would pass and 11
      // would be refused, leaving the count at 90.
      refusal = kRecordingTooLarge;
    } else {
      // Counted before the write and kept after a failed one: the caller abandons the upload then.
      entry->second.bytes_received += chunk.size();
      // Copied so that the write can run after the lock is released.
      file = entry->second.file_path;
    }
  });
  if (!usable) return CommandResult::failure(kSessionLockFailed);
  if (refusal) return CommandResult::failure(*refusal);

  // Chunks carry no position and land at the file's end, so the caller must send them in order.
  if (!platform::append_to_file(file, chunk)) return CommandResult::failure(kWriteFailed);
  return CommandResult::success(nullptr);
}

std::optional<fs::path> take_upload(SharedUploadStore& store, std::string_view id) {
  std::optional<fs::path> taken;
  const bool usable = store.with([&](UploadStore& uploads) {
    const auto entry = uploads.find(std::string(id));
    if (entry == uploads.end()) return;
    // The file now belongs to the caller; a second take of the same id gives nullopt.
    taken = std::move(entry->second.file_path);
    uploads.erase(entry);
  });
  // Thrown so that a failed lock is not mistaken for an unknown id.
  if (!usable) throw UploadStoreUnusable{};
  return taken;
}

void discard_uploads(SharedUploadStore& store) {
  UploadStore discarded;
  store.with([&](UploadStore& uploads) { discarded.swap(uploads); });
  // The files are deleted after the lock is released: no disk work under the lock.
  for (const auto& [id, upload] : discarded) platform::remove_file(upload.file_path);
}

void remove_ended_uploads() {
  const fs::path folder = upload_folder();
  // Receives the error that exists() would otherwise throw. Existence is tested first because
  // ensure_private_folder would create a missing folder.
  std::error_code unknown;
  // Only a folder that is this user's alone: in a shared temporary folder another user may have
  // put something under its name.
  if (!fs::exists(folder, unknown) || !platform::ensure_private_folder(folder)) return;
  const auto opened = platform::open_folder(folder);
  if (!opened) return;
  for (const auto& name : platform::names_in(*opened)) {
    const std::string text = platform::path_text(name);
    if (!text.starts_with(kUploadPrefix)) continue;
    // The id names the run that made it: "up-<pid>-<time>-<sequence>".
    const std::string_view rest = std::string_view(text).substr(kUploadPrefix.size());
    // For "up-4120-99-3", `rest` is "4120-99-3" and the owner passed is "4120"; with no dash left,
    // find gives npos and all of `rest` is passed.
    platform::remove_if_unheld(folder / name, rest.substr(0, rest.find('-')));
  }
}

}  // namespace quarn
