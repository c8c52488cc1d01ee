/*
 * Sends one fixed answer to each client from a background thread, one connection at a time. The
 * constructor already listens, so clients that connect before serve() wait in the backlog. serve()
 * joins any previous thread before it replaces the answer, which is why the string needs no lock.
 */
#include "raw_answer_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quarn::testing {
namespace {

constexpr int kWaitMs = 2000;  // for a client that neither sends nor reads

bool wait_for(int fd, short events, int timeout_ms) {
  pollfd entry{fd, events, 0};
  // An error or hang-up also counts as ready, so the socket call that follows reports it.
  return ::poll(&entry, 1, timeout_ms) == 1;
}

// Reads up to the blank line that ends the request's head (the client's requests have no body).
void read_request_head(int connection) {
  std::string received;
  char buffer[4096];
  // The limit restarts with each chunk, and after a time-out the answer is still sent.
  while (received.find("\r\n\r\n") == std::string::npos && wait_for(connection, POLLIN, kWaitMs)) {
    const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    received.append(buffer, static_cast<std::size_t>(n));
  }
}

void send_all(int connection, std::string_view bytes) {
  while (!bytes.empty() && wait_for(connection, POLLOUT, kWaitMs)) {
    const ssize_t n = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

RawAnswerServer::RawAnswerServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is left at 0 so the system picks one; getsockname reads back which.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the raw answer server could not listen");
  }
  port_ = ntohs(address.sin_port);
}

RawAnswerServer::~RawAnswerServer() {
  stop();
  ::close(listener_);
}

std::string RawAnswerServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void RawAnswerServer::serve(std::string answer) {
  stop();
  answer_ = std::move(answer);
  stopping_ = false;
  thread_ = std::thread([this] {
    while (!stopping_) {
      // The short wait lets an idle loop notice stopping_ within about 5 ms, where a blocking
      // accept would not.
      if (!wait_for(listener_, POLLIN, 5)) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      answer_one(connection);
      ::close(connection);
    }
  });
}

void RawAnswerServer::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  // A connection already being answered is finished first, so this can last as long as its waits.
  thread_.join();
}

void RawAnswerServer::answer_one(int connection) const {
  read_request_head(connection);
  send_all(connection, answer_);
  // The end of the bytes is the end of the answer, as when a server closes after its body.
  ::shutdown(connection, SHUT_WR);
}

}  // namespace quarn::testing
