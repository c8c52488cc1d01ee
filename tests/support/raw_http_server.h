#pragma once
// A loopback server that answers with bytes written exactly as given, for answers a regular server
// library will not send: a malformed status line, a body without any Content-Type, a connection
// dropped without an answer. It serves requests one after another on each connection.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarn::test {

struct RawRequest {
  std::string method;
  std::string target;      // path and query, as sent
  std::size_t connection;  // 0 for the first connection accepted, 1 for the next, …
  std::size_t index;       // 0 for the first request on its connection
};

class RawHttpServer {
 public:
  // The whole response (status line, headers and body) to a request, or nullopt to close the
  // connection without answering. The connection stays open for a further request unless the
  // response says "Connection: close".
  using Answer = std::function<std::optional<std::string>(const RawRequest&)>;
  explicit RawHttpServer(Answer answer);
  // The same response for every request, by its path; each connection closes after it.
  explicit RawHttpServer(std::function<std::string(const std::string& path)> answer);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  std::string origin() const;
  std::vector<RawRequest> requests() const;  // every request received, in order

 private:
  void serve();
  void serve_connection(int client, std::size_t connection);
  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
};

}  // namespace quarn::test
