#pragma once
// What tests use to steer the service: injected faults and the log of received requests.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_reply.h"

namespace devservice {

// How a matched request is answered instead of (or before) its normal handling.
struct Fault {
  std::string method;  // empty: any method
  std::string path;    // exact path, or a prefix when it ends with "*"
  int64_t times = 1;   // how many of the next matching requests it applies to
  int delay_ms = 0;    // real milliseconds to wait first
  int status = 0;      // 0: after the delay, answer normally
  Json body = Json::object();
  std::string content_type;  // with a text `body`: send that text raw under this type
  std::string drop;          // "": answer; "before-head": close with no answer; "mid-body": close halfway
};

// The fault a test posted as JSON fields; absent, with `problem` saying why, when they do not make one.
std::optional<Fault> fault_from_json(const Json& fields, std::string& problem);
Json fault_json(const Fault& fault);

class TestControls {
 public:
  static constexpr size_t kLogLimit = 2000;

  void reset();
  void add_fault(Fault fault);
  void clear_faults();
  Json faults_json() const;
  // The first fault that matches, counted as used.
  std::optional<Fault> take_fault(const std::string& method, const std::string& path);

  void record(const httplib::Request& req);
  // Requests in arrival order, optionally only those with this path or method, after sequence `since`.
  Json requests_json(const std::string& path, const std::string& method, uint64_t since) const;
  void clear_requests();

 private:
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  std::deque<Json> requests_;
  uint64_t next_sequence_ = 1;
};

// Closes the connection that carried `req` without answering it.
void drop_connection(const httplib::Request& req);

}  // namespace devservice
