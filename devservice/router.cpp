/*
 * Wraps each route handler in shared checks and registers the wrapped version with the HTTP
 * server. A request is refused for a foreign Host or Origin first, may then be delayed or answered
 * by an injected fault, and is then matched to a session. The session lookup runs under the
 * state's mutex, which is released before the route handler is called.
 */
#include "router.h"

#include <chrono>
#include <thread>

#include "http_reply.h"
#include "service_state.h"

namespace devservice {
namespace {

// Strips the port: "localhost:8080" gives "localhost" and "[::1]:8080" gives "[::1]", whose own
// colons are why brackets are handled first. Without a colon the whole text is kept. An opening
// bracket that is never closed gives an empty name, because npos + 1 wraps to 0, and so matches no
// local host.
std::string host_name(const std::string& host) {
  if (!host.empty() && host.front() == '[') return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

// Picks one of three outcomes: no answer at all, a body cut off halfway, or a complete answer with
// the fault's status and body.
void answer_with_fault(const Fault& fault, const httplib::Request& req, httplib::Response& res) {
  if (fault.drop == "before-head") {
    drop_connection(req);
    return;
  }
  if (fault.drop == "mid-body" || fault.drop == "stall-mid-body") {
    // Announce a body, send half of it, then close; or, stalling, keep the connection open until the
    // client goes away (a minute at most), as a download that has stopped moving does.
    constexpr size_t kAnnouncedBytes = size_t{64} * 1024;
    const bool stall = fault.drop == "stall-mid-body";
    // A fault that only drops the connection may leave the status at 0, which is no valid status
    // to send, so 200 stands in.
    res.status = fault.status == 0 ? 200 : fault.status;
    res.set_content_provider(kAnnouncedBytes, fault.content_type.empty() ? "video/mp4" : fault.content_type,
                             [stall](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               const std::string half(kAnnouncedBytes / 2, '\0');
                               sink.write(half.data(), half.size());
                               // 1200 waits of 50 ms make the 60 second limit; is_writable() turns
                               // false earlier when the client has gone. Without stalling the loop
                               // ends at once.
                               for (int waited = 0; stall && waited < 1200 && sink.is_writable(); ++waited) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               }
                               return false;  // the library closes the connection with the body unfinished
                             });
    return;
  }
  res.status = fault.status;
  // A string body goes out as it is only when a content type was given; otherwise it is written as
  // JSON, with its quotes.
  if (fault.body.is_string() && !fault.content_type.empty()) {
    res.set_content(fault.body.get<std::string>(), fault.content_type);
  } else {
    res.set_content(json_text(fault.body), fault.content_type.empty() ? "application/json" : fault.content_type);
  }
}

}  // namespace

bool is_local_host(const std::string& host) {
  const std::string name = host_name(host);
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

void Router::get(const std::string& pattern, Access access, RouteHandler handler) {
  server_.Get(pattern, wrap(access, std::move(handler)));
}

void Router::post(const std::string& pattern, Access access, RouteHandler handler) {
  server_.Post(pattern, wrap(access, std::move(handler)));
}

// Call this after the real routes are registered: the server takes the first pattern that matches,
// so these wildcards would hide anything added later. They are open to anyone, so an unknown path
// gives 404 rather than 401 without a session.
void Router::add_unknown_path_answers() {
  const auto unknown = [](ServiceState&, const httplib::Request&, httplib::Response& res, const Caller&) {
    send_error(res, 404, "ZOLT Quarn does not offer that request.");
  };
  for (const char* pattern : {R"(/api/.*)", R"(/tfs/.*)"}) {
    server_.Get(pattern, wrap(Access::anyone, unknown));
    server_.Post(pattern, wrap(Access::anyone, unknown));
    server_.Put(pattern, wrap(Access::anyone, unknown));
    server_.Delete(pattern, wrap(Access::anyone, unknown));
  }
}

// The handler holds a plain pointer to the state, so the state must outlive the server's use of
// its routes.
httplib::Server::Handler Router::wrap(Access access, RouteHandler handler) {
  // The router itself is short-lived: the handler keeps only the state it needs.
  return [state = &state_, access, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    handle(*state, req, res, access, handler);
  };
}

void Router::handle(ServiceState& state, const httplib::Request& req, httplib::Response& res, Access access,
                    const RouteHandler& handler) {
  const bool controls = state.options.test_controls;
  // Recording comes before the checks so that refused requests show up in the log too.
  if (controls) state.controls.record(req);

  // A page on another site must not reach this service through the user's browser.
  const std::string host = req.get_header_value("Host");
  if (!host.empty() && !is_local_host(host)) return send_error(res, 403, "This service answers only on loopback.");
  const std::string origin = req.get_header_value("Origin");
  if (req.method != "GET" && !origin.empty() && origin != "http://" + host) {
    return send_error(res, 403, "That request came from another site.");
  }

  if (controls) {
    // Taking a fault uses up one of its times. The delay is slept before the mutex is taken, so
    // other requests carry on. A fault with only a delay falls through to the real handler.
    if (auto fault = state.controls.take_fault(req.method, req.path)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
      if (fault->status != 0 || !fault->drop.empty()) return answer_with_fault(*fault, req, res);
    }
  }

  Caller caller;
  caller.token = cookie_value(req, kSessionCookie);
  {
    // settle_all() needs this lock. The account's id is copied out because the pointer is used
    // only while the lock is held; the handler must take the mutex again for any guarded state.
    std::lock_guard lock(state.mutex);
    state.settle_all();
    if (const Account* account = state.accounts.session_account(caller.token)) caller.account_id = account->id;
  }
  if (access == Access::signed_in && caller.account_id.empty()) return send_error(res, 401, "Sign in to continue.");
  handler(state, req, res, caller);
}

}  // namespace devservice
