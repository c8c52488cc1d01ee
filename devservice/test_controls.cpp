/*
 * Keeps a list of injected faults and a log of received requests, both guarded by one mutex.
 * Faults arrive as JSON, are validated by fault_from_json(), and are used up one match at a time
 * by take_fault(). record() turns each request into a numbered JSON entry that requests_json() can
 * filter. drop_connection() works apart from that state, cutting a request's socket at the
 * operating system level.
 */
#include "test_controls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "request_body.h"
#include "text/ascii_text.h"
#include "text_rules.h"

namespace devservice {
namespace {

// Longer bodies are cut to this many bytes in the log, while "bodySize" still gives the full
// length.
constexpr size_t kLoggedBodyLimit = size_t{64} * 1024;

bool path_matches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*')
    return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == path;
}

int socket_port(const sockaddr_storage& address) {
  // Ports are stored in network byte order, so they are converted before being compared with the
  // request's numbers.
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// A part with neither a file name nor a content type counts as a plain field; a repeated field
// name keeps the last value. Files are described by size, without their content.
Json form_json(const httplib::Request& req) {
  Json fields = Json::object();
  Json files = Json::array();
  for (const auto& [name, part] : req.files) {
    if (part.filename.empty() && part.content_type.empty()) {
      fields[name] = part.content;
    } else {
      files.push_back(Json{{"name", name},
                           {"filename", part.filename},
                           {"contentType", part.content_type},
                           {"size", part.content.size()}});
    }
  }
  return Json{{"fields", fields}, {"files", files}};
}

}  // namespace

// Returns the fault, or nullopt with a sentence in `problem`. Missing members get defaults: one
// use, no delay, status 0 for no injected status, and an empty method for any method.
std::optional<Fault> fault_from_json(const Json& fields, std::string& problem) {
  Fault fault;
  if (!fields.is_object()) {
    problem = "A fault needs a path.";
    return std::nullopt;
  }
  BodyReader in(fields);
  const auto path = in.text("path");
  const auto method = in.text("method");
  const auto times = in.whole("times");
  const auto delay_ms = in.whole("delayMs");
  const auto status = in.whole("status");
  const auto content_type = in.text("contentType");
  const auto drop = in.text("drop");
  // A mistyped member is reported here, before the path test, so a numeric path is described as a
  // wrong type rather than as missing.
  if (!in.ok()) {
    problem = in.problem();
    return std::nullopt;
  }
  if (!path || path->empty()) {
    problem = "A fault needs a path.";
    return std::nullopt;
  }
  fault.times = times.value_or(1);
  const int64_t delay = delay_ms.value_or(0);
  const int64_t answer = status.value_or(0);
  // The ranges are checked on the 64-bit values, before the casts to int below could lose
  // anything.
  if (fault.times < 1 || delay < 0 || delay > 600000 || (answer != 0 && (answer < 100 || answer > 599))) {
    problem = "A fault needs times of 1 or more, delayMs from 0 to 600000 and a status from 100 to 599.";
    return std::nullopt;
  }
  fault.path = *path;
  // take_fault() compares methods exactly, so "post" is stored as "POST".
  fault.method = quarn::ascii_uppered(method.value_or(""));
  fault.delay_ms = static_cast<int>(delay);
  fault.status = static_cast<int>(answer);
  // Any JSON at all may stand as the injected answer's body.
  fault.body = fields.value("body", Json::object());
  fault.content_type = content_type.value_or("");
  fault.drop = drop.value_or("");
  if (!fault.drop.empty() && fault.drop != "before-head" && fault.drop != "mid-body" &&
      fault.drop != "stall-mid-body") {
    problem = "drop is \"before-head\", \"mid-body\" or \"stall-mid-body\".";
    return std::nullopt;
  }
  return fault;
}

// Uses the member names that fault_from_json() reads, so a listed fault can be submitted again
// with its remaining times.
Json fault_json(const Fault& fault) {
  return Json{{"method", fault.method},
              {"path", fault.path},
              {"times", fault.times},
              {"delayMs", fault.delay_ms},
              {"status", fault.status},
              {"body", fault.body},
              {"contentType", fault.content_type},
              {"drop", fault.drop}};
}

// The sequence counter is not restarted, so numbers keep rising across a reset and a `since` value
// taken earlier still selects only newer requests.
void TestControls::reset() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  requests_.clear();
}

void TestControls::add_fault(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void TestControls::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

Json TestControls::faults_json() const {
  std::lock_guard lock(mutex_);
  Json list = Json::array();
  for (const auto& fault : faults_) list.push_back(fault_json(fault));
  return list;
}

// The earliest added match wins, so a broad pattern added first hides a narrower one until it is
// used up.
std::optional<Fault> TestControls::take_fault(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->method.empty() || it->method == method) && path_matches(it->path, path)) {
      // Copied before the count drops, because erase() destroys the stored fault. With times of 2,
      // the first match leaves 1 and the second removes it.
      Fault taken = *it;
      if (--it->times <= 0) faults_.erase(it);
      return taken;
    }
  }
  return std::nullopt;
}

void TestControls::record(const httplib::Request& req) {
  Json headers = Json::object();
  Json header_list = Json::array();
  for (const auto& [name, value] : req.headers) {
    // The server library adds these entries to the headers itself; the client did not send them.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    const std::string key = quarn::ascii_lowered(name);
    // Repeated headers are joined under one lower-case key, as in "a, b", while the list below
    // keeps each one separately with its name as received.
    headers[key] = headers.contains(key) ? headers[key].get<std::string>() + ", " + value : value;
    header_list.push_back(Json::array({name, value}));
  }
  Json query = Json::object();
  for (const auto& [name, value] : req.params) query[name] = value;

  Json entry{{"method", req.method},        {"path", req.path},
             {"target", req.target},        {"query", query},
             {"headers", headers},          {"headerList", header_list},
             {"bodySize", req.body.size()}, {"body", req.body.substr(0, kLoggedBodyLimit)}};
  if (req.is_multipart_form_data()) {
    // A multipart body is logged as its parts instead of raw text.
    entry["body"] = "";
    entry["form"] = form_json(req);
  } else if (Json parsed = Json::parse(req.body, nullptr, false); !req.body.empty() && !parsed.is_discarded()) {
    entry["json"] = parsed;
  }
  // The entry is built before locking to keep the lock short. Number and insertion share one lock,
  // so the log stays in sequence order; beyond the limit the oldest entry goes.
  std::lock_guard lock(mutex_);
  entry["seq"] = next_sequence_++;
  requests_.push_back(std::move(entry));
  if (requests_.size() > kLogLimit) requests_.pop_front();
}

// Returns the entries that pass every filter, oldest first. An empty path or method does not
// filter, and `since` is exclusive: 7 returns entries from 8 on.
Json TestControls::requests_json(const std::string& path, const std::string& method, uint64_t since) const {
  std::lock_guard lock(mutex_);
  Json list = Json::array();
  for (const auto& entry : requests_) {
    if (entry["seq"].get<uint64_t>() <= since) continue;
    if (!path.empty() && !path_matches(path, entry["path"].get<std::string>())) continue;
    if (!method.empty() && entry["method"] != quarn::ascii_uppered(method)) continue;
    list.push_back(entry);
  }
  return list;
}

void TestControls::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void drop_connection(const httplib::Request& req) {
  // The server library does not hand out the socket, so find it by its two port numbers and shut it
  // down; the library then fails to answer and closes the descriptor itself.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // The cap keeps the scan bounded when the descriptor limit is very high or unlimited. The scan
  // starts at 3 to pass over the standard streams.
  const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
  for (int fd = 3; fd < highest; ++fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_size = sizeof local;
    socklen_t peer_size = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0) continue;
    // A listening socket has no peer, so this call fails for it and it is skipped.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;
    if (socket_port(local) == req.local_port && socket_port(peer) == req.remote_port) {
      // shutdown() ends the connection but leaves the descriptor open. Closing it here could free
      // the number for another thread to reuse before the library closes it.
      shutdown(fd, SHUT_RDWR);
      return;
    }
  }
}

}  // namespace devservice
