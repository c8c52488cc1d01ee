#include "loopback_server.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "platform.h"
#include "text/ascii_text.h"

namespace quarn::test {

std::vector<std::string> RecordedRequest::header_values(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) values.push_back(value);
  }
  return values;
}

std::string RecordedRequest::header(const std::string& name) const {
  const auto values = header_values(name);
  return values.empty() ? std::string() : values.front();
}

LoopbackServer::LoopbackServer() {
  // Enough threads for many slow requests held open at once, and keep-alive long enough that
  // connection reuse is the client's choice, not the server's.
  server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server_.set_keep_alive_max_count(100000);
  server_.set_keep_alive_timeout(60);
  // A response goes out in more than one write; without this, small answers wait for the
  // client's delayed acknowledgement (about 40 ms) and every timing figure measures that.
  server_.set_tcp_nodelay(true);
  // Recorded before the response is written, so a test that has its answer sees the request.
  server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    RecordedRequest record{req.method, req.target, req.headers, req.body, req.remote_port};
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(record));
  });
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the loopback server could not bind a port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::stop() {
  if (!thread_.joinable()) return;
  server_.stop();
  thread_.join();
}

std::string LoopbackServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

RecordedRequest LoopbackServer::last_request() const {
  std::lock_guard lock(mutex_);
  return requests_.empty() ? RecordedRequest{} : requests_.back();
}

std::size_t LoopbackServer::connection_count() const {
  std::lock_guard lock(mutex_);
  std::set<int> ports;
  for (const auto& request : requests_) ports.insert(request.remote_port);
  return ports.size();
}

void LoopbackServer::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

int unused_port() {
  int port = 0;
  const test::Socket listener = test::listen_on_loopback(1, port);
  if (listener == test::kNoSocket) throw std::runtime_error("no loopback port could be bound");
  test::close_socket(listener);
  return port;
}

}  // namespace quarn::test
