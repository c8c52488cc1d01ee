#include "platform.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quarn::test {
namespace {

// A signal handled while a call waits ends the call with EINTR unless the handler asked for
// restarts, and a fuzzing engine's timer handler does not: such a call is simply made again.
template <typename Call>
auto restarted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

void set_env(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::filesystem::path make_temp_folder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void age_file(const std::filesystem::path& path, std::chrono::seconds age) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

FileHold::FileHold(const std::filesystem::path& path) : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (handle_ < 0) throw std::runtime_error("the file could not be opened to hold it");
}
FileHold::~FileHold() { ::close(static_cast<int>(handle_)); }

DownloadsRedirect::DownloadsRedirect(const std::filesystem::path&) {}
DownloadsRedirect::~DownloadsRedirect() = default;

Socket listen_on_loopback(int backlog, int& port) {
  const Socket listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// A client that gave up before its connection was taken is waited past as well.
Socket accept_connection(Socket listener) {
  int client;
  do {
    client = restarted([&] { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); });
  } while (client < 0 && errno == ECONNABORTED);
  if (client < 0) return kNoSocket;
  const int on = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return client;
}

// Closing a descriptor does not wake a thread blocked in accept on it; shutting it down does.
void stop_listening(Socket listener, std::thread& acceptor) {
  ::shutdown(listener, SHUT_RDWR);
  acceptor.join();
  ::close(listener);
}

long send_some(Socket socket, const char* data, std::size_t size) {
  return restarted([&] { return ::send(socket, data, size, MSG_NOSIGNAL); });
}

long receive_some(Socket socket, char* data, std::size_t size) {
  return restarted([&] { return ::recv(socket, data, size, 0); });
}

void end_sending(Socket socket) { ::shutdown(socket, SHUT_WR); }

void close_socket(Socket socket) { ::close(socket); }

}  // namespace quarn::test
