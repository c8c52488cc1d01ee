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

void start_winsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Winsock did not start");
}

int clamp(std::size_t size) { return static_cast<int>(size > INT_MAX ? INT_MAX : size); }

}  // namespace

void set_env(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The user's temporary folder is already closed to other users; new folders in it inherit that.
std::filesystem::path make_temp_folder(std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto folder =
        std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(random() % 1'000'000'000));
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("no temporary folder could be created");
}

// Writing attributes is not subject to sharing, so this works beside a handle that shuts out writers.
void age_file(const std::filesystem::path& path, std::chrono::seconds age) {
  const HANDLE file =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("the file could not be opened to set its time");
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER when{};
  when.LowPart = now.dwLowDateTime;
  when.HighPart = now.dwHighDateTime;
  when.QuadPart -= static_cast<ULONGLONG>(age.count()) * 10'000'000u;  // 100 ns steps
  const FILETIME written{when.LowPart, when.HighPart};
  const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
  CloseHandle(file);
  if (!set) throw std::runtime_error("the file's time could not be set");
}

FileHold::FileHold(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE)
    throw std::runtime_error("the file could not be opened to hold it");
}
FileHold::~FileHold() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

DownloadsRedirect::DownloadsRedirect(const std::filesystem::path& folder) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    throw std::runtime_error("the user's shell folders cannot be changed");
  }
  std::wstring old(1024, L'\0');
  DWORD size = static_cast<DWORD>(old.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, kDownloadsValue, nullptr, nullptr, reinterpret_cast<BYTE*>(old.data()), &size) ==
      ERROR_SUCCESS) {
    old.resize(size / sizeof(wchar_t));
    saved_ = old;
  }
  const std::wstring& path = folder.native();
  active_ = RegSetValueExW(key, kDownloadsValue, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!active_) throw std::runtime_error("the Downloads folder could not be redirected");
}

DownloadsRedirect::~DownloadsRedirect() {
  HKEY key = nullptr;
  if (!active_ || RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  if (saved_) {
    RegSetValueExW(key, kDownloadsValue, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(saved_->data()),
                   static_cast<DWORD>(saved_->size() * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(key, kDownloadsValue);
  }
  RegCloseKey(key);
}

Socket listen_on_loopback(int backlog, int& port) {
  start_winsock();
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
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
  acceptor.join();
}

long send_some(Socket socket, const char* data, std::size_t size) { return ::send(socket, data, clamp(size), 0); }

long receive_some(Socket socket, char* data, std::size_t size) { return ::recv(socket, data, clamp(size), 0); }

void end_sending(Socket socket) { ::shutdown(socket, SD_SEND); }

void close_socket(Socket socket) { ::closesocket(socket); }

}  // namespace quarn::test
