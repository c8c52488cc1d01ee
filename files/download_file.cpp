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
  // From here on the save works inside the folder opened now, wherever it is moved meanwhile.
  const auto opened = platform::open_folder(*folder);
  if (!opened) return kDownloadsFolderFailed;
  std::string name = safe_file_name(suggested_name, defaults.name);
  const auto tentative = free_download_name(*opened, name, defaults.extension);
  if (!tentative) return std::string(kDownloadWriteFailed);
  auto temporary = create_temporary_for(opened, *tentative);
  if (!temporary) return std::string(kDownloadWriteFailed);
  return DownloadFile(std::move(name), defaults.extension, std::move(*temporary));
}

DownloadFile::DownloadFile(std::string name, std::string_view default_extension, OwnedFile temporary)
    : name_(std::move(name)), default_extension_(default_extension), temporary_(std::move(temporary)) {}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept
    : name_(std::move(other.name_)),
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
  if (!flush()) {
    discard();
    return std::string(kDownloadWriteFailed);
  }
  // Moved while still open and locked, so that no search for leftovers can take the finished
  // file between closing and moving it. Closing reports a delayed write failure; the file then
  // goes again under its final name.
  const auto saved = move_to_free_name(*temporary_, name_, default_extension_);
  if (!saved) {
    discard();
    return std::string(kDownloadFinishFailed);
  }
  if (!temporary_->fd.close_checked()) {
    discard();
    return std::string(kDownloadWriteFailed);
  }
  const fs::path path = platform::current_path(*temporary_->folder) / *saved;
  temporary_.reset();
  return path;
}

void remove_left_over_downloads() {
  const auto folder = downloads_folder();
  if (!folder) return;
  if (const auto opened = platform::open_folder(*folder)) remove_left_over_temporaries(*opened);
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
