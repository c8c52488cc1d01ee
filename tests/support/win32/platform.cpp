// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>
// clang-format on

#include <climits>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform.h"

namespace quarn::test {
namespace {

// The Downloads known folder, as Explorer keeps it for the user.
constexpr const wchar_t* kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const wchar_t* kDownloadsValue = L"{374DE290-123F-4565-9164-39C4925E467B}";
// The environment variable the tests' prefix names as the Downloads folder. Windows expands a
// variable in that value from the environment of the process that looks the folder up.
constexpr const wchar_t* kDownloadsVariable = L"" QUARN_DOWNLOADS_VARIABLE;

std::wstring registry_text(HKEY key, const wchar_t* name) {
  std::wstring text(1024, L'\0');
  DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  std::wstring value(32768, L'\0');  // the most a variable can hold
  // An empty variable gives 0 too, without setting an error.
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  value.resize(length);
  return value;
}

void start_winsock() {
  // The static's initializer runs once even when several threads arrive together. Its result is
  // kept, so after a failed start each later call throws too.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Winsock did not start");
}

// Winsock takes lengths as int, and a larger size would turn negative or wrap in the cast. The cut
// makes a huge request a partial one, which the returned count shows.
int clamp(std::size_t size) { return static_cast<int>(size > INT_MAX ? INT_MAX : size); }

}  // namespace

// nullopt and an empty string end the same way here: get_env then gives nullopt for both.
void set_env(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

std::optional<std::string> get_env(const std::string& name) {
  // The pointer leads into the runtime's own environment, which a later set_env may change, so the
  // value is copied before returning.
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The user's temporary folder is already closed to other users; new folders in it inherit that.
std::filesystem::path make_temp_folder(std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // A random name may already be taken, so up to 100 are tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto folder =
        std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(random() % 1'000'000'000));
    // Creating the folder is also the test for its existence: the call fails on an existing one,
    // so a returned folder is new and belongs to this caller alone.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    // Only a name clash is worth another try; an error such as a missing parent would come back
    // each time.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("no temporary folder could be created");
}

// Writing attributes is not subject to sharing, so this works beside a handle that shuts out writers.
void age_file(const std::filesystem::path& path, std::chrono::seconds age) {
  // With the reparse point flag a symbolic link is opened itself, so its own time changes and not
  // its target's.
  const HANDLE file =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("the file could not be opened to set its time");
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The two 32-bit halves are joined so that the subtraction can borrow from the high one. An age
  // of 60 seconds takes off 600,000,000 steps.
  ULARGE_INTEGER when{};
  when.LowPart = now.dwLowDateTime;
  when.HighPart = now.dwHighDateTime;
  when.QuadPart -= static_cast<ULONGLONG>(age.count()) * 10'000'000u;  // 100 ns steps
  const FILETIME written{when.LowPart, when.HighPart};
  const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
  // Closed before the check below, so that the throw does not leak the handle.
  CloseHandle(file);
  if (!set) throw std::runtime_error("the file's time could not be set");
}

// Share mode 0 refuses other opens for reading, writing or deleting while this object lives. For
// the same reason the constructor throws when another handle with such access is already open.
FileHold::FileHold(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  // A throwing constructor means the destructor does not run, so an invalid handle never reaches
  // CloseHandle.
  if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE)
    throw std::runtime_error("the file could not be opened to hold it");
}
FileHold::~FileHold() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

// Each process gets the folder through its own environment, so no test sees another's folder and a
// test that stops half-way leaves nothing behind in the prefix.
DownloadsRedirect::DownloadsRedirect(const std::filesystem::path& folder) {
  const std::wstring expected = std::wstring(L"%") + kDownloadsVariable + L"%";
  HKEY key = nullptr;
  std::wstring named;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    named = registry_text(key, kDownloadsValue);
    RegCloseKey(key);
  }
  if (named != expected) {
    throw std::runtime_error(
        "the Downloads known folder must be %" QUARN_DOWNLOADS_VARIABLE
        "% in the tests' Wine prefix, so that each test sets its own: scripts/build-windows.sh sets the prefix up");
  }
  saved_ = environment_variable(kDownloadsVariable);
  if (!SetEnvironmentVariableW(kDownloadsVariable, folder.c_str())) {
    throw std::runtime_error("the Downloads folder could not be redirected");
  }
}

DownloadsRedirect::~DownloadsRedirect() {
  SetEnvironmentVariableW(kDownloadsVariable, saved_ ? saved_->c_str() : nullptr);
}

// The port in the zeroed address is 0, which lets the system pick a free one; getsockname then
// reads the choice back. On failure the result is kNoSocket and `port` is left as it was.
Socket listen_on_loopback(int backlog, int& port) {
  start_winsock();
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  // The steps run in this order and stop at the first failure, so a socket that was never created
  // is neither bound nor closed.
  if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener != INVALID_SOCKET) ::closesocket(listener);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return listener;
}

Socket accept_connection(Socket listener) {
  const SOCKET client = ::accept(listener, nullptr, nullptr);
  if (client == INVALID_SOCKET) return kNoSocket;
  const BOOL on = TRUE;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return client;
}

// Closing a listening socket wakes a thread blocked in accept on it (shutting it down does not).
void stop_listening(Socket listener, std::thread& acceptor) {
  ::closesocket(listener);
  // Joining comes after the close, since the acceptor may be blocked in accept until then.
  acceptor.join();
}

// May send fewer bytes than asked, so the caller has to go on from the returned count; a negative
// result is a failure.
long send_some(Socket socket, const char* data, std::size_t size) { return ::send(socket, data, clamp(size), 0); }

// Returns 0 once the peer has ended its sending and all its bytes are read, and a negative number
// on failure.
long receive_some(Socket socket, char* data, std::size_t size) { return ::recv(socket, data, clamp(size), 0); }

// Ends one direction only: the peer sees the end of the bytes, while this side can still receive.
void end_sending(Socket socket) { ::shutdown(socket, SD_SEND); }

void close_socket(Socket socket) { ::closesocket(socket); }

}  // namespace quarn::test
