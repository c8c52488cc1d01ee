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
#include <winternl.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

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

HANDLE folder_handle(const OpenFolder& folder) { return reinterpret_cast<HANDLE>(folder.native()); }

// Opens `name` inside the open `folder`, the way CreateFileW opens a path: `disposition` is
// FILE_OPEN or FILE_CREATE, and a link there is opened as what it is. Failure is reported through
// GetLastError, as from CreateFileW.
Handle open_in(const OpenFolder& folder, const fs::path& name, ACCESS_MASK access, ULONG sharing, ULONG disposition,
               ULONG options = 0) {
  const std::wstring& text = name.native();
  UNICODE_STRING object_name{};
  object_name.Buffer = const_cast<PWSTR>(text.c_str());
  object_name.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, folder_handle(folder), nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, sharing,
                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (!NT_SUCCESS(status)) {
    SetLastError(RtlNtStatusToDosError(status));
    return Handle(INVALID_HANDLE_VALUE);
  }
  return Handle(handle);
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

// open_in for a file that another program may be holding for a moment.
Handle open_held_in(const OpenFolder& folder, const fs::path& name, ACCESS_MASK access) {
  std::optional<Handle> file;
  retry_while_held([&] {
    file.emplace(open_in(folder, name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN));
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

OpenFolder::~OpenFolder() { CloseHandle(folder_handle(*this)); }

// The folder is opened with every kind of sharing: holding it open keeps nobody from renaming,
// moving or deleting it.
std::shared_ptr<const OpenFolder> open_folder(const fs::path& path) {
  Handle folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const auto info = folder.valid() ? information(folder.get()) : std::nullopt;
  if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return nullptr;
  return std::shared_ptr<const OpenFolder>(new OpenFolder(path, reinterpret_cast<std::intptr_t>(folder.release())));
}

fs::path current_path(const OpenFolder& folder) {
  const auto opened = information(folder_handle(folder));
  if (!opened) return folder.path();
  const Handle named = open_name(folder.path(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  const auto info = named.valid() ? information(named.get()) : std::nullopt;
  if (info && same_file(*info, opened->dwVolumeSerialNumber, file_index(*opened))) return folder.path();
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(folder_handle(folder), buffer.data(),
                                                   static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return folder.path();
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length + 1);
  }
  // The answer is in the \\?\ form; the page and the desktop know the plain one.
  if (buffer.starts_with(L"\\\\?\\UNC\\")) return fs::path(L"\\\\" + buffer.substr(8));
  if (buffer.starts_with(L"\\\\?\\")) return fs::path(buffer.substr(4));
  return fs::path(buffer);
}

std::vector<fs::path> names_in(const OpenFolder& folder) {
  std::vector<fs::path> names;
  // Entries are aligned to 8 bytes, as the buffer must be.
  std::vector<std::uint64_t> buffer(8192);
  for (auto kind = FileIdBothDirectoryRestartInfo; GetFileInformationByHandleEx(
           folder_handle(folder), kind, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof buffer[0]));
       kind = FileIdBothDirectoryInfo) {
    const auto* bytes = reinterpret_cast<const std::byte*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names.emplace_back(name);
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
  return names;
}

bool name_is_free(const OpenFolder& folder, const fs::path& name) {
  if (open_in(folder, name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN)
          .valid()) {
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool OwnedFile::still_ours() const {
  const Handle opened = open_held_in(*folder, name, FILE_READ_ATTRIBUTES);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  return info && same_file(*info, device, inode);
}

// Checks and deletes through one handle, so that a file swapped in under the name meanwhile is
// never the one deleted.
void OwnedFile::remove_if_ours() const {
  const Handle opened = open_held_in(*folder, name, DELETE | FILE_READ_ATTRIBUTES);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  if (info && same_file(*info, device, inode)) delete_by_handle(opened.get());
}

// Writers are shut out; deleting stays possible so that a failed save can remove its file while
// the file is still open, and so that the file can be renamed through its own handle.
std::optional<OwnedFile> create_locked_file(const std::shared_ptr<const OpenFolder>& folder, const fs::path& name,
                                            bool& taken) {
  Handle file = open_in(*folder, name, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE);
  taken = !file.valid() && name_taken(GetLastError());
  if (!file.valid()) return std::nullopt;
  const auto info = information(file.get());
  if (!info || !is_plain_file(*info)) {
    delete_by_handle(file.get());
    return std::nullopt;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    delete_by_handle(file.get());
    return std::nullopt;
  }
  file.release();  // the descriptor owns the handle now
  return OwnedFile{folder, name, UniqueFd(fd), info->dwVolumeSerialNumber, file_index(*info)};
}

// A save keeps its file open until it has moved it, so the file is a leftover exactly when it can
// be opened with no sharing at all.
bool remove_if_left_over(const OpenFolder& folder, const fs::path& name) {
  const Handle opened = open_in(folder, name, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  return info && is_plain_file(*info) && delete_by_handle(opened.get());
}

// Renamed through the file's own handle, to a name inside the folder handle: neither the file nor
// the folder is looked up by path again.
bool move_without_replacing(OwnedFile& file, const fs::path& to, bool& taken) {
  std::optional<Handle> reopened;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (file.fd.valid()) {
    handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.fd.get()));
  } else {
    reopened.emplace(open_held_in(*file.folder, file.name, DELETE | FILE_READ_ATTRIBUTES));
    const auto info = reopened->valid() ? information(reopened->get()) : std::nullopt;
    if (!info || !same_file(*info, file.device, file.inode)) return false;
    handle = reopened->get();
  }
  const std::wstring& name = to.native();
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<std::byte> request(offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = folder_handle(*file.folder);
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, name.c_str(), name_bytes);
  const bool moved = retry_while_held([&] {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = NtSetInformationFile(handle, &io, rename, static_cast<ULONG>(request.size()),
                                                 static_cast<FILE_INFORMATION_CLASS>(FileRenameInformation));
    SetLastError(RtlNtStatusToDosError(status));
    return NT_SUCCESS(status);
  });
  taken = !moved && name_taken(GetLastError());
  if (moved) file.name = to;
  return moved;
}

namespace {

// What says that the run with process id `pid` is still going: a named object it holds until it
// ends. Windows has no advisory locks, and a file held open could not be deleted as before.
std::wstring run_mark(std::string_view pid) { return L"Local\\ZOLT-Quarn-run-" + std::wstring(pid.begin(), pid.end()); }

}  // namespace

std::optional<UniqueFd> create_private_file(const fs::path& path) {
  static const HANDLE held = CreateMutexW(nullptr, FALSE, run_mark(std::to_string(process_id())).c_str());
  if (held == nullptr) return std::nullopt;
  Handle file =
      open_name(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (!file.valid()) return std::nullopt;
  return UniqueFd();
}

void remove_if_unheld(const fs::path& path, std::string_view owner) {
  const HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, run_mark(owner).c_str());
  if (running != nullptr) {
    CloseHandle(running);
    return;
  }
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return;
  const Handle opened = open_name(path, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING);
  const auto info = opened.valid() ? information(opened.get()) : std::nullopt;
  if (info && is_plain_file(*info)) delete_by_handle(opened.get());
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
