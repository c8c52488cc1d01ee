// The file commands' operating-system layer on Windows: wide-character Win32 calls. Files are
// handed to the portable code as C runtime descriptors over their handles, so UniqueFd and
// write_all keep one interface on both systems.
#include "files/file_system.h"

// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <optional>
#include <system_error>

namespace quarn {

bool UniqueFd::close_checked() { return ::_close(std::exchange(fd_, -1)) == 0; }

void UniqueFd::reset() {
  if (fd_ >= 0) ::_close(std::exchange(fd_, -1));
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    const int written = ::_write(fd, bytes, piece);
    if (written < 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace quarn

namespace quarn::platform {
namespace fs = std::filesystem;
namespace {

// FILETIME counts 100 ns steps from 1601-01-01; this many of them lie before 1970-01-01.
constexpr std::uint64_t kUnixEpochInFileTime = 116'444'736'000'000'000ull;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// Opens the name itself: a link or junction there is opened as what it is, never followed.
Handle open_name(const fs::path& path, DWORD access, DWORD sharing, DWORD disposition, DWORD attributes = 0) {
  return Handle(CreateFileW(path.c_str(), access, sharing, nullptr, disposition,
                            attributes | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Another program may hold a file for a moment with no sharing (an indexer, a virus scanner, or a
// save here checking whether a temporary file is a leftover): Windows then refuses to open or move
// it with a sharing violation. Such holds last milliseconds, so a save tries again for about a
// second before it gives up. `attempt` reports failure through GetLastError.
template <typename Attempt>
bool retry_while_held(Attempt attempt) {
  for (DWORD wait_ms = 1;; wait_ms *= 2) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || wait_ms > 512) {
      SetLastError(error);
      return false;
    }
    Sleep(wait_ms);
  }
}

// open_name for a file that another program may be holding for a moment.
Handle open_held_name(const fs::path& path, DWORD access) {
  std::optional<Handle> file;
  retry_while_held([&] {
    file.emplace(open_name(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
    return file->valid();
  });
  return std::move(*file);
}

std::optional<BY_HANDLE_FILE_INFORMATION> information(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return info;
}

std::uint64_t file_index(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

bool is_plain_file(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ==
         0;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& info, std::uint64_t device, std::uint64_t index) {
  return info.dwVolumeSerialNumber == device && file_index(info) == index;
}

// Deletes exactly the file behind `handle` (opened with DELETE), whatever name it has by now.
bool delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// A new file at `path`, or an invalid handle with `taken` saying whether something had the name.
// Writers are shut out; deleting stays possible so that a failed save can remove its file while
// the file is still open.
Handle create_new(const fs::path& path, DWORD access, bool& taken) {
  Handle file =
      open_name(path, access | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  taken = !file.valid() && name_taken(GetLastError());
  if (!file.valid()) return file;
  const auto info = information(file.get());
  if (!info || !is_plain_file(*info)) {
    delete_by_handle(file.get());
    return Handle(INVALID_HANDLE_VALUE);
  }
  return file;
}

std::optional<fs::path> known_folder(const KNOWNFOLDERID& id) {
  PWSTR folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(id, 0, nullptr, &folder);
  std::optional<fs::path> path;
  if (SUCCEEDED(found) && folder != nullptr && *folder != L'\0') path = fs::path(folder);
  CoTaskMemFree(folder);
  return path;
}

// GetTempPath2W gives a process running as SYSTEM a folder of its own; Windows before 11 and Wine
// lack it, and GetTempPathW is the same for everyone else.
using TempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);
TempPathFunction temp_path_function() {
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    // Through void(*)() (the generic function pointer type), which GCC accepts without a warning.
    if (FARPROC found = GetProcAddress(kernel, "GetTempPath2W")) {
      return reinterpret_cast<TempPathFunction>(reinterpret_cast<void (*)()>(found));
    }
  }
  return &GetTempPathW;
}

}  // namespace

std::optional<fs::path> home_folder() { return known_folder(FOLDERID_Profile); }

std::optional<fs::path> user_download_folder() { return known_folder(FOLDERID_Downloads); }

fs::path temporary_root() {
  static const TempPathFunction get_temp_path = temp_path_function();
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return fs::temp_directory_path();
    if (length < buffer.size()) {
      buffer.resize(length);
      const fs::path folder(buffer);  // ends in a separator
      return folder.has_filename() ? folder : folder.parent_path();
    }
    buffer.resize(length + 1);
  }
}

// The per-user temporary folder is closed to other users by its access list, which new folders
// inherit; what remains to refuse is a link or a file planted under the name.
bool ensure_private_folder(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder.parent_path(), ignored);
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const Handle opened =
      open_name(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (!opened.valid()) return false;
  const auto info = information(opened.get());
  return info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool name_is_free(const fs::path& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool OwnedFile::still_ours() const {
  const Handle opened = open_held_name(path, FILE_READ_ATTRIBUTES);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  return info && same_file(*info, device, inode);
}

// Checks and deletes through one handle, so that a file swapped in under the name meanwhile is
// never the one deleted.
void OwnedFile::remove_if_ours() const {
  const Handle opened = open_held_name(path, DELETE | FILE_READ_ATTRIBUTES);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  if (info && same_file(*info, device, inode)) delete_by_handle(opened.get());
}

std::optional<OwnedFile> create_locked_file(const fs::path& path, bool& taken) {
  Handle file = create_new(path, GENERIC_WRITE, taken);
  if (!file.valid()) return std::nullopt;
  const auto info = information(file.get());
  if (!info) {
    delete_by_handle(file.get());
    return std::nullopt;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    delete_by_handle(file.get());
    return std::nullopt;
  }
  file.release();  // the descriptor owns the handle now
  return OwnedFile{path, UniqueFd(fd), info->dwVolumeSerialNumber, file_index(*info)};
}

// A save keeps its file open for writing, so the file is a leftover exactly when it can be opened
// with no sharing at all. Another program writing it would have touched it within `age`.
bool remove_if_left_over(const fs::path& path, std::chrono::seconds age) {
  const Handle opened = open_name(path, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  if (!info || !is_plain_file(*info)) return false;
  const std::uint64_t written =
      (static_cast<std::uint64_t>(info->ftLastWriteTime.dwHighDateTime) << 32) | info->ftLastWriteTime.dwLowDateTime;
  const std::uint64_t now_ns = wall_clock_ns();
  const std::uint64_t written_ns = written > kUnixEpochInFileTime ? (written - kUnixEpochInFileTime) * 100 : 0;
  if (now_ns < written_ns || std::chrono::nanoseconds(now_ns - written_ns) < age) return false;
  return delete_by_handle(opened.get());
}

bool move_without_replacing(const fs::path& from, const fs::path& to, bool& taken) {
  if (retry_while_held([&] { return MoveFileExW(from.c_str(), to.c_str(), 0) != 0; })) return true;
  taken = name_taken(GetLastError());
  return false;
}

bool create_private_file(const fs::path& path) {
  bool taken = false;
  return create_new(path, GENERIC_WRITE, taken).valid();
}

bool append_to_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // OPEN_EXISTING: a file deleted behind the caller's back is not silently started afresh.
  Handle file = open_name(path, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_EXISTING);
  const auto info = file.valid() ? information(file.get()) : std::nullopt;
  if (!info || !is_plain_file(*info)) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, piece, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return CloseHandle(file.release()) != 0;
}

std::optional<std::string> read_file_start(const fs::path& path, std::uint64_t limit) {
  const Handle file = open_name(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  const auto info = file.valid() ? information(file.get()) : std::nullopt;
  if (!info || !is_plain_file(*info)) return std::nullopt;
  const std::uint64_t size = (static_cast<std::uint64_t>(info->nFileSizeHigh) << 32) | info->nFileSizeLow;
  std::string bytes(std::min(size, limit), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + filled, piece, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

void remove_file(const fs::path& path) { DeleteFileW(path.c_str()); }

std::string path_text(const fs::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD instead of failing.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::uint64_t process_id() { return GetCurrentProcessId(); }

// In 100 ns steps: the last two decimal digits are always zero.
std::uint64_t wall_clock_ns() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return ticks < kUnixEpochInFileTime ? 0 : (ticks - kUnixEpochInFileTime) * 100;
}

}  // namespace quarn::platform
