#include "server.h"

#include <sys/socket.h>

#include "auth_routes.h"
#include "control_routes.h"
#include "discovery.h"
#include "downloads.h"
#include "frontend_files.h"
#include "service_state.h"
#include "transform.h"
#include "youtube.h"

namespace devservice {
namespace {

// Enough for a largest reaction recording (80 MiB) and its multipart framing.
constexpr size_t kMaxRequestBytes = size_t{96} * 1024 * 1024;
// Requests that wait on work (a prepare, a slow fault) hold a thread each; keep plenty for the rest.
constexpr size_t kServerThreads = 32;

}  // namespace

DevServer::DevServer(Options options) : state_(std::make_unique<ServiceState>(std::move(options))) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server_.set_payload_max_length(kMaxRequestBytes);
  // The library's default also sets SO_REUSEPORT, which lets a second service share a busy port
  // and split its requests; a taken port must refuse to start instead.
  server_.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // A request with neither Content-Length nor Transfer-Encoding has no body (RFC 9112, 6.3), as
  // the relay's PUT or DELETE without one. For the methods whose body it reads, the library reads
  // such a body until the connection closes instead, so the request waited out the read time-out
  // and was refused. Saying the length outright lets the library see the empty body (the request
  // log then shows it as the length). The library hands this handler its own request object, which
  // is not const, so writing to it is sound.
  server_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    const bool may_carry_body = req.method != "GET" && req.method != "HEAD" && req.method != "OPTIONS";
    if (may_carry_body && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
      const_cast<httplib::Request&>(req).set_header("Content-Length", "0");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Answers go out in more than one write (the head, then the body). Without this the second write
  // waits for the client's delayed acknowledgement of the first, about 40 ms on every request over a
  // reused connection, which every client of the stand-in would pay.
  server_.set_tcp_nodelay(true);
  server_.set_read_timeout(30);
  server_.set_write_timeout(60);
  server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr& error) {
    std::string what = "unknown failure";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    send_error(res, 500, "The stand-in service failed: " + what + ".");
  });

  Router router(server_, *state_);
  add_auth_routes(router);
  add_discovery_routes(router);
  add_youtube_routes(router);
  add_download_routes(router);
  add_transform_routes(router);
  router.add_unknown_path_answers();
  if (state_->options.test_controls) add_control_routes(server_, *state_);
}

DevServer::~DevServer() { stop(); }

bool DevServer::bind(std::string& problem) {
  if (!add_frontend_routes(server_, state_->options.frontend_dir)) {
    problem = "Cannot serve the front end from " + state_->options.frontend_dir + " (no index.html there).";
    return false;
  }
  const int wanted = state_->options.port;
  if (wanted == 0) {
    port_ = server_.bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_.bind_to_port("127.0.0.1", wanted) ? wanted : -1;
  }
  if (port_ <= 0) {
    problem = "Cannot listen on 127.0.0.1:" + std::to_string(wanted) + ".";
    return false;
  }
  return true;
}

void DevServer::run() { server_.listen_after_bind(); }

void DevServer::stop() { server_.stop(); }

}  // namespace devservice
