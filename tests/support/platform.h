#pragma once
// What the test helpers need from the operating system: environment variables, a private
// temporary folder, the user's folders a test redirects, and loopback sockets. posix/ implements it
// for Linux and win32/ for Windows; the helpers above it are the same on both.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quarn::test {

// Sets an environment variable, or with nullopt removes it.
void set_env(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> get_env(const std::string& name);

// A fresh folder only this user may enter, under the system's temporary folder; its name starts
// with `prefix`. The caller removes it.
std::filesystem::path make_temp_folder(std::string_view prefix);

// Sets the file's modification time `age` before now, also while this process holds it open for
// writing (which on Windows keeps others from opening it to write).
void age_file(const std::filesystem::path& path, std::chrono::seconds age);

// Holds the file open as another program may for a moment (an indexer, a virus scanner): on
// Windows with no sharing, so that nothing else can open, move or delete it until the hold ends.
// Linux has no such locks; there the hold changes nothing for others.
class FileHold {
 public:
  explicit FileHold(const std::filesystem::path& path);
  ~FileHold();
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;

 private:
  std::intptr_t handle_;
};

// Points the user's Downloads folder, as the program looks it up, at `folder` in this process until
// the returned object is destroyed. On Linux the environment (HOME, XDG_CONFIG_HOME) already does
// that, and this does nothing. Windows keeps the folder in the user's registry, which every process
// of the user shares; the tests' Wine prefix has it name an environment variable instead
// (scripts/build-windows.sh), so that each test process sets its own folder there and tests run
// side by side. This fails when the prefix is not set up so.
class DownloadsRedirect {
 public:
  explicit DownloadsRedirect(const std::filesystem::path& folder);
  ~DownloadsRedirect();
  DownloadsRedirect(const DownloadsRedirect&) = delete;
  DownloadsRedirect& operator=(const DownloadsRedirect&) = delete;

 private:
  std::optional<std::wstring> saved_;
};

// ---- Loopback sockets

#ifdef _WIN32
using Socket = std::uintptr_t;  // SOCKET
#else
using Socket = int;
#endif
inline constexpr Socket kNoSocket = static_cast<Socket>(-1);

// A socket listening on 127.0.0.1 at a port the system chose; kNoSocket when that failed.
Socket listen_on_loopback(int backlog, int& port);
// The next connection, waiting past interruptions and clients that gave up; kNoSocket once the
// listener is stopped or when accepting failed. It sends each write at once (TCP_NODELAY): a test
// server must not hold an answer back until the client acknowledges what went before.
Socket accept_connection(Socket listener);
// Stops `listener`, which `acceptor` may be blocked on in accept_connection, waits for `acceptor`
// and closes the listener.
void stop_listening(Socket listener, std::thread& acceptor);
// Sends or receives some bytes, waiting past interruptions: the count, 0 at the end, negative on
// failure. Sending to a closed peer fails instead of raising a signal.
long send_some(Socket socket, const char* data, std::size_t size);
long receive_some(Socket socket, char* data, std::size_t size);
// Ends the sending direction: the peer reads the end of the stream.
void end_sending(Socket socket);
void close_socket(Socket socket);

}  // namespace quarn::test
