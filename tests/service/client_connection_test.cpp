// The session client's connections send each request at once. A request whose head and body leave
// in two writes would otherwise wait for the server's delayed acknowledgement of the head, up to
// 40 ms a call over a reused connection. libcurl sets TCP_NODELAY unless told not to; this keeps
// it so (a build of libcurl, or a setting of ours, could turn it off).
#include <gtest/gtest.h>

#include <vector>

#include "loopback_server.h"
#include "service/http_client.h"
#include "tcp_connections.h"

namespace quarn {
namespace {

TEST(ClientConnections, SendEachRequestAtOnce) {
  test::LoopbackServer server;
  server.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "application/json");
  });
  server.start();
  const ClientHandle client = build_http_client();

  HttpRequest request;
  request.method = "POST";
  request.url = server.origin() + "/echo";
  request.body = R"({"a":1})";
  BufferedResponse response;
  ASSERT_EQ(perform_buffered(*client, request, response).failure, TransportFailure::none);
  // The client keeps the connection for its next request, so its end is still open.
  EXPECT_EQ(test::connections_nodelay(server.port(), test::ConnectionEnd::client), std::vector<bool>{true});
}

}  // namespace
}  // namespace quarn
