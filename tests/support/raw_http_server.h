#pragma once
// A loopback server that answers with bytes written exactly as given, for answers a regular server
// library will not send: a malformed status line, a body without any Content-Type, a connection
// dropped without an answer or in the middle of one. It serves requests one after another on each
// connection, or closes each connection after its first answer, so that the end of the bytes is
// the end of the answer (a truncated answer on an open connection would only wait there).
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"

namespace quarn::test {

struct RawRequest {
  std::string method;
  std::string target;      // path and query, as sent
  std::size_t connection;  // 0 for the first connection accepted, 1 for the next, …
  std::size_t index;       // 0 for the first request on its connection
};

enum class AfterAnswer { keep_open, close };

class RawHttpServer {
 public:
  // The whole response (status line, headers and body) to a request, or nullopt to close the
  // connection without answering. With keep_open the connection stays open for a further request
  // unless the response says "Connection: close".
  using Answer = std::function<std::optional<std::string>(const RawRequest&)>;
  explicit RawHttpServer(Answer answer, AfterAnswer after = AfterAnswer::keep_open);
  // A response by the request's path.
  explicit RawHttpServer(std::function<std::string(const std::string& path)> answer,
                         AfterAnswer after = AfterAnswer::keep_open);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  std::string origin() const;
  std::vector<RawRequest> requests() const;  // every request received, in order

 private:
  void serve();
  void serve_connection(Socket client, std::size_t connection);
  Answer answer_;
  AfterAnswer after_;
  std::atomic<bool> stopping_ = false;
  Socket listener_ = kNoSocket;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
};

}  // namespace quarn::test
