/*
 * Gathers bytes in memory, writes them in batches to a temporary file and moves that file into the
 * Downloads folder at the end. A DownloadFile is open while temporary_ holds a value; finish() and
 * discard() empty it, after which write() and finish() report failure. The destructor discards
 * what is still open, so save_into_downloads can simply return early on an error.
 */
#include "files/download_file.h"

#include "files/file_system.h"

namespace quarn {

namespace fs = std::filesystem;

namespace {

// Pieces from the network are about 16 KiB; writing them in larger batches saves system calls.
constexpr std::size_t kWriteBatchBytes = 1u << 20;

}  // namespace

std::variant<DownloadFile, std::string> DownloadFile::open(std::string_view suggested_name, NameDefaults defaults) {
  const auto folder = downloads_folder();
  if (!folder) return kNoDownloadsFolder;
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return kDownloadsFolderFailed;
  std::string name = safe_file_name(suggested_name, defaults.name);
  // This name only serves to create the temporary file; finish() settles the final one, since
  // another file may take the name meanwhile.
  const auto tentative = free_download_name(*folder, name, defaults.extension);
  if (!tentative) return std::string(kDownloadWriteFailed);
  auto temporary = create_temporary_for(*tentative);
  if (!temporary) return std::string(kDownloadWriteFailed);
  return DownloadFile(*folder, std::move(name), defaults.extension, std::move(*temporary));
}

DownloadFile::DownloadFile(fs::path folder, std::string name, std::string_view default_extension, OwnedFile temporary)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      default_extension_(default_extension),
      temporary_(std::move(temporary)) {}

// Moving from an optional leaves it holding a moved-from value, so exchange empties the source;
// its destructor then has nothing to remove.
DownloadFile::DownloadFile(DownloadFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      default_extension_(other.default_extension_),
      temporary_(std::exchange(other.temporary_, std::nullopt)),
      pending_(std::move(other.pending_)) {}

DownloadFile::~DownloadFile() { discard(); }

void DownloadFile::discard() {
  if (!temporary_) return;
  temporary_->remove_if_ours();
  temporary_.reset();
  pending_ = std::string();
}

// True may mean only that the bytes are buffered; a disk error shows up once 1 MiB has gathered,
// or in finish().
bool DownloadFile::write(std::string_view bytes) {
  if (!temporary_) return false;
  pending_.append(bytes);
  return pending_.size() < kWriteBatchBytes || flush();
}

bool DownloadFile::flush() {
  const bool written = write_all(temporary_->fd.get(), pending_.data(), pending_.size());
  pending_.clear();
  return written;
}

std::variant<fs::path, std::string> DownloadFile::finish() {
  if (!temporary_) return std::string(kDownloadWriteFailed);
  // Closing is checked before the move, as a write error may be reported only then.
  if (!flush() || !temporary_->fd.close_checked()) {
    discard();
    return std::string(kDownloadWriteFailed);
  }
  auto saved = move_to_free_name(*temporary_, folder_, name_, default_extension_);
  if (!saved) {
    discard();
    return std::string(kDownloadFinishFailed);
  }
  // The file now has its final name; emptying temporary_ keeps the destructor from discarding it.
  temporary_.reset();
  return std::move(*saved);
}

CommandResult save_into_downloads(std::string_view suggested_name, std::string_view bytes, NameDefaults defaults) {
  auto opened = DownloadFile::open(suggested_name, defaults);
  if (auto* sentence = std::get_if<std::string>(&opened)) return CommandResult::failure(std::move(*sentence));
  auto& file = std::get<DownloadFile>(opened);
  if (!file.write(bytes)) return CommandResult::failure(kDownloadWriteFailed);
  auto saved = file.finish();
  if (auto* sentence = std::get_if<std::string>(&saved)) return CommandResult::failure(std::move(*sentence));
  return CommandResult::success(Json{{"path", platform::path_text(std::get<fs::path>(saved))}});
}

}  // namespace quarn
