#pragma once
// Every /api and /tfs route passes through here: the request is logged for the test controls, checked
// for a local Host and a same-site Origin, answered by an injected fault when one matches, and
// checked for a session before its handler runs.
#include <functional>
#include <string>

#include <httplib.h>

namespace devservice {

struct ServiceState;

struct Caller {
  std::string account_id;  // empty when nobody is signed in
  std::string token;       // the session cookie's value
};

enum class Access { anyone, signed_in };

// A route's answer; it is given the service's state with the request.
using RouteHandler = std::function<void(ServiceState&, const httplib::Request&, httplib::Response&, const Caller&)>;

inline constexpr char kSessionCookie[] = "quarn_session";

class Router {
 public:
  Router(httplib::Server& server, ServiceState& state) : server_(server), state_(state) {}
  void get(const std::string& pattern, Access access, RouteHandler handler);
  void post(const std::string& pattern, Access access, RouteHandler handler);
  // JSON 404 answers for every other /api and /tfs path (they still go through logging and faults).
  void add_unknown_path_answers();

 private:
  httplib::Server::Handler wrap(Access access, RouteHandler handler);
  static void handle(ServiceState& state, const httplib::Request& req, httplib::Response& res, Access access,
                     const RouteHandler& handler);

  httplib::Server& server_;
  ServiceState& state_;
};

// True for the Host values this service answers to: 127.0.0.1, localhost or [::1], with any port.
bool is_local_host(const std::string& host);

}  // namespace devservice
