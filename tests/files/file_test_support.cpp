#include "file_test_support.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quarn::test {

void serve_generated(httplib::Response& res, std::uint64_t size, bool announce, const std::string& content_type) {
  // One slice of the pattern, aligned so that every slice starts at a multiple of 251.
  constexpr std::size_t kSlice = 251 * 4096;
  auto slice = std::make_shared<std::vector<char>>(kSlice);
  for (std::size_t i = 0; i < kSlice; ++i) (*slice)[i] = pattern_byte(i);
  const auto write_from = [slice, size](std::uint64_t offset, httplib::DataSink& sink) {
    const auto start = offset % kSlice;
    const auto count = std::min<std::uint64_t>(kSlice - start, size - offset);
    return sink.write(slice->data() + start, count);
  };
  if (announce) {
    res.set_content_provider(size, content_type, [write_from](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      return write_from(offset, sink);
    });
  } else {
    res.set_chunked_content_provider(content_type, [write_from, size](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= size) {
        sink.done();
        return true;
      }
      return write_from(offset, sink);
    });
  }
}

RawHttpServer::RawHttpServer(std::function<std::string(const std::string&)> answer) : answer_(std::move(answer)) {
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

RawHttpServer::~RawHttpServer() {
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

std::string RawHttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void RawHttpServer::serve() {
  for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0; ::close(client)) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    const auto path_start = head.find(' ') + 1;
    const std::string response = answer_(head.substr(path_start, head.find(' ', path_start) - path_start));
    for (std::size_t sent = 0; sent < response.size();) {
      const ssize_t put = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
  }
}

}  // namespace quarn::test
