// The stand-in's connections: a client that reuses one gets every answer as soon as it is written.
// An answer leaves the service in more than one write, and with small writes held back until the
// client acknowledges the first (which a client delays by up to 40 ms), each request on a reused
// connection would wait that long: every end-to-end run and every quarn-call line paid it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>
#include <vector>

#include "server.h"
#include "tcp_connections.h"

namespace devservice {
namespace {

TEST(DevServiceConnections, SendEachAnswerAtOnce) {
  Options options;
  options.port = 0;
  DevServer server(options);
  std::string problem;
  ASSERT_TRUE(server.bind(problem)) << problem;
  std::thread serving([&] { server.run(); });

  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  const auto answer = client.Get("/api/credits");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  // The connection stays open for the next request: the service's end of it is still there.
  EXPECT_EQ(quarn::test::connections_nodelay(server.port(), quarn::test::ConnectionEnd::server),
            std::vector<bool>{true});

  client.stop();
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace devservice
