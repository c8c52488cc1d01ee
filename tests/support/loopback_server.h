#pragma once
// A real HTTP server on 127.0.0.1 (cpp-httplib) for tests: it records every request it received
// and counts the TCP connections they came over.
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarn::test {

struct RecordedRequest {
  std::string method;
  std::string path;  // with the query, as sent
  httplib::Headers headers;
  std::string body;
  int remote_port = 0;

  // Every value of a header (names match without case), in the order received.
  std::vector<std::string> header_values(const std::string& name) const;
  bool has_header(const std::string& name) const { return !header_values(name).empty(); }
  std::string header(const std::string& name) const;  // the first value, or ""
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();  // stops the server
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Register handlers on http() before start(). Unmatched requests get a 404.
  httplib::Server& http() { return server_; }
  void start();  // binds a free port and serves on a thread of its own
  void stop();

  int port() const { return port_; }
  std::string origin() const;  // "http://127.0.0.1:PORT"

  std::vector<RecordedRequest> requests() const;
  RecordedRequest last_request() const;  // an empty record when there was none
  std::size_t connection_count() const;  // distinct client connections that sent a request
  void clear();

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed again).
int unused_port();

}  // namespace quarn::test
