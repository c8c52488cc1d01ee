#include "raw_http_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <stdexcept>
#include <string_view>

#include "text/ascii_text.h"

namespace quarn::test {
namespace {

// The value of Content-Length in a request head; 0 when absent.
std::size_t body_length(std::string_view head) {
  for (std::size_t line = head.find("\r\n"); line != std::string_view::npos; line = head.find("\r\n", line + 2)) {
    if (ascii_iequals(head.substr(line + 2, 15), "content-length:"))
      return std::stoul(std::string(head.substr(line + 17, 20)));
  }
  return 0;
}

// A signal handled while a call waits ends the call with EINTR unless the handler asked for
// restarts, and a fuzzing engine's timer handler does not: such a call is simply made again.
bool interrupted(ssize_t result) { return result < 0 && errno == EINTR; }

bool send_all(int client, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t put = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (interrupted(put)) continue;
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

// Appends what the client sends next; false when it closed the connection or it broke.
bool receive_more(int client, std::string& received) {
  char buffer[4096];
  ssize_t got;
  do {
    got = ::recv(client, buffer, sizeof buffer, 0);
  } while (interrupted(got));
  if (got <= 0) return false;
  received.append(buffer, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

RawHttpServer::RawHttpServer(Answer answer, AfterAnswer after) : answer_(std::move(answer)), after_(after) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the raw server could not listen");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::RawHttpServer(std::function<std::string(const std::string& path)> answer, AfterAnswer after)
    : RawHttpServer(Answer([answer = std::move(answer)](const RawRequest& request) -> std::optional<std::string> {
                      return answer(request.target);
                    }),
                    after) {}

RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

std::string RawHttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RawRequest> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpServer::serve() {
  std::size_t connection = 0;
  for (;;) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) {
      // Only the destructor's shutdown of the listener ends the loop. An interrupted wait or a
      // client that gave up before its connection was taken is simply waited past; anything
      // else (out of descriptors, say) is retried after a pause rather than left to stall every
      // later request of the run.
      if (stopping_) return;
      if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    serve_connection(client, connection++);
    ::close(client);
  }
}

void RawHttpServer::serve_connection(int client, std::size_t connection) {
  std::string received;
  for (std::size_t index = 0;; ++index) {
    std::size_t head_end;
    while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
      if (!receive_more(client, received)) return;
    }
    const std::string head = received.substr(0, head_end + 2);
    const std::size_t request_end = head_end + 4 + body_length(head);
    while (received.size() < request_end) {
      if (!receive_more(client, received)) return;
    }
    received.erase(0, request_end);
    const auto method_end = head.find(' ');
    const auto target_end = head.find(' ', method_end + 1);
    RawRequest request{head.substr(0, method_end), head.substr(method_end + 1, target_end - method_end - 1), connection,
                       index};
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const auto response = answer_(request);
    if (!response || !send_all(client, *response)) return;
    if (after_ == AfterAnswer::close) {
      ::shutdown(client, SHUT_WR);  // the end of the bytes is the end of the answer
      return;
    }
    if (response->find("Connection: close") != std::string::npos) return;
  }
}

}  // namespace quarn::test
