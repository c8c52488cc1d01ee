#include "raw_http_server.h"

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

bool send_all(Socket client, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const long put = send_some(client, bytes.data() + sent, bytes.size() - sent);
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

// Appends what the client sends next; false when it closed the connection or it broke.
bool receive_more(Socket client, std::string& received) {
  char buffer[4096];
  const long got = receive_some(client, buffer, sizeof buffer);
  if (got <= 0) return false;
  received.append(buffer, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

RawHttpServer::RawHttpServer(Answer answer, AfterAnswer after) : answer_(std::move(answer)), after_(after) {
  listener_ = listen_on_loopback(16, port_);
  if (listener_ == kNoSocket) throw std::runtime_error("the raw server could not listen");
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::RawHttpServer(std::function<std::string(const std::string& path)> answer, AfterAnswer after)
    : RawHttpServer(Answer([answer = std::move(answer)](const RawRequest& request) -> std::optional<std::string> {
                      return answer(request.target);
                    }),
                    after) {}

RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  stop_listening(listener_, thread_);
}

std::string RawHttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RawRequest> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpServer::serve() {
  std::size_t connection = 0;
  for (;;) {
    const Socket client = accept_connection(listener_);
    if (client == kNoSocket) {
      // Only the destructor's stop of the listener ends the loop. Anything else (out of
      // descriptors, say) is retried after a pause rather than left to stall every later request
      // of the run.
      if (stopping_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    serve_connection(client, connection++);
    close_socket(client);
  }
}

void RawHttpServer::serve_connection(Socket client, std::size_t connection) {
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
      end_sending(client);  // the end of the bytes is the end of the answer
      return;
    }
    if (response->find("Connection: close") != std::string::npos) return;
  }
}

}  // namespace quarn::test
