// save_text_file: writes text the page made (an exported table) into the Downloads folder, with the
// saver's guarantees: a cleaned name, the first free name, a temporary file that takes the final
// name at the end, and nothing present ever overwritten.
#include "files/download_names.h"
#include "files/file_commands.h"
#include "files/utf8_text.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTooLarge = "That text is larger than this desktop app will save.";
constexpr const char* kNoFolder = "Could not find the Downloads folder.";
constexpr const char* kFolderFailed = "Could not open the Downloads folder.";
constexpr const char* kWriteFailed = "Could not write the file.";
constexpr const char* kFinishFailed = "Could not finish saving the file.";

// Bytes known in full, saved into Downloads under `suggested_name` or the next free name.
CommandResult save_into_downloads(std::string_view suggested_name, std::string_view bytes) {
  const auto folder = downloads_folder();
  if (!folder) return CommandResult::failure(kNoFolder);
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return CommandResult::failure(kFolderFailed);
  const auto final = unique_download_path(*folder, safe_file_name(suggested_name));
  if (!final) return CommandResult::failure(kWriteFailed);
  auto temporary = create_temporary_for(final->path);
  // A failed save leaves nothing behind: the claimed name and the temporary file both go.
  const auto give_up = [&](const char* sentence) {
    if (temporary) temporary->remove_if_ours();
    final->remove_if_ours();
    return CommandResult::failure(sentence);
  };
  if (!temporary) return give_up(kWriteFailed);
  if (!write_all(temporary->fd.get(), bytes.data(), bytes.size()) || !temporary->fd.close_checked()) {
    return give_up(kWriteFailed);
  }
  if (!move_into_reservation(*temporary, *final)) return give_up(kFinishFailed);
  return CommandResult::success(Json{{"path", valid_utf8(final->path.string())}});
}

}  // namespace

CommandResult save_text_file(ApiState&, std::string_view file_name, std::string_view text) {
  if (text.size() > MAX_TEXT_FILE_BYTES) return CommandResult::failure(kTooLarge);
  return save_into_downloads(file_name, text);
}

}  // namespace quarn
