// The session client itself: which response head reaches the sink, exact lengths, multipart
// bodies, defaults and the upper-case proxy variable.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

#include "loopback_server.h"
#include "platform.h"
#include "quarn_settings/version.h"
#include "service/http_client.h"

namespace quarn {
namespace {

using quarn::test::LoopbackServer;

// Keeps a copy of each head and joins the body pieces in arrival order, so a test can count the
// heads that reached the sink and compare the whole body. The constructor's flag is what on_head
// answers.
class RecordingSink final : public ResponseSink {
 public:
  explicit RecordingSink(bool accept_head = true) : accept_head_(accept_head) {}
  bool on_head(const ResponseHead& head) override {
    heads.push_back(head);
    // False ends the exchange with TransportFailure::stopped before any body piece arrives.
    return accept_head_;
  }
  bool on_data(std::string_view piece) override {
    body.append(piece);
    return true;
  }
  std::vector<ResponseHead> heads;
  std::string body;

 private:
  bool accept_head_;
};

// Each test gets its own server and client. The routes are registered before the server starts,
// and tests add none later.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& http = server_.http();
    http.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("0123456789", "application/octet-stream");
    });
    http.Get("/compressed", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(20000, 'a'), "text/plain");  // the server gzips text on request
    });
    http.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("redirect body", "text/html");
      // The redirect carries its own body and type, so if the first answer leaked into the sink it
      // would show as a second head or as extra text before "0123456789".
      res.set_redirect("/plain", 301);
    });
    http.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      // The request lives only as long as the handler, so the parts are copied out for the test to
      // read once its call has returned.
      form_ = req.files;
      res.set_content("{}", "application/json");
    });
    server_.start();
    client_ = build_http_client();
  }

  HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = server_.origin() + path;
    return request;
  }

  LoopbackServer server_;
  ClientHandle client_;
  httplib::MultipartFormDataMap form_;
};

TEST_F(ClientTest, SinkSeesOnlyTheFinalHead) {
  RecordingSink sink;
  const Exchange exchange = client_->perform(get("/moved"), sink);
  EXPECT_EQ(exchange.failure, TransportFailure::none);
  ASSERT_EQ(sink.heads.size(), 1u);
  EXPECT_EQ(sink.heads[0].status, 200);
  EXPECT_EQ(sink.heads[0].content_type, "application/octet-stream");
  EXPECT_EQ(sink.body, "0123456789");
}

TEST_F(ClientTest, ContentLengthOnlyWhenExact) {
  RecordingSink plain, compressed;
  client_->perform(get("/plain"), plain);
  client_->perform(get("/compressed"), compressed);
  EXPECT_EQ(plain.heads.at(0).content_length, 10u);
  // A length sent with a gzip answer would count compressed bytes, while the sink receives 20000
  // decoded ones, so no length is given.
  EXPECT_FALSE(compressed.heads.at(0).content_length.has_value());
  EXPECT_EQ(compressed.body, std::string(20000, 'a'));
}

TEST_F(ClientTest, RefusedHeadStopsTheExchange) {
  RecordingSink sink(/*accept_head=*/false);
  const Exchange exchange = client_->perform(get("/plain"), sink);
  EXPECT_EQ(exchange.failure, TransportFailure::stopped);
  // The sink could only refuse a head that had arrived, so head_received is true even though the
  // exchange failed.
  EXPECT_TRUE(exchange.head_received);
  EXPECT_TRUE(sink.body.empty());
}

TEST_F(ClientTest, DefaultHeaders) {
  BufferedResponse response;
  perform_buffered(*client_, get("/plain"), response);
  const auto seen = server_.last_request();
  EXPECT_EQ(seen.header_values("Accept"), std::vector<std::string>{"*/*"});
  EXPECT_EQ(seen.header("User-Agent"), std::string("ZOLTQuarnDesktop/") + build::kVersion);
  EXPECT_EQ(seen.header("Accept-Encoding"), "gzip");
}

TEST_F(ClientTest, MultipartFormWithFileFromCallerBuffer) {
  std::string bytes(100000, '\0');
  // 7 shares no factor with 256, so the bytes run through all 256 values before repeating (i = 37
  // gives 259, stored as 3). NUL, CR and LF are among them, which a text-minded body writer would
  // damage.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  HttpRequest request = get("/form");
  request.method = "POST";
  // The empty value checks that a blank field is still sent as a part.
  request.form_fields = {{"jobId", "job-1"}, {"commentary", ""}};
  request.form_file = FormFile{"webcam", "reaction.webm", "video/webm", bytes};
  BufferedResponse response;
  ASSERT_EQ(perform_buffered(*client_, request, response).failure, TransportFailure::none);
  ASSERT_EQ(form_.count("jobId"), 1u);
  EXPECT_EQ(form_.find("jobId")->second.content, "job-1");
  EXPECT_EQ(form_.find("commentary")->second.content, "");
  const auto& file = form_.find("webcam")->second;
  EXPECT_EQ(file.filename, "reaction.webm");
  EXPECT_EQ(file.content_type, "video/webm");
  EXPECT_EQ(file.content, bytes);
}

TEST_F(ClientTest, UpperCaseHttpProxyVariableIsHonoured) {
  // With these cleared, no other variable can supply the proxy or exempt the host from it.
  for (const char* name :
       {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    test::set_env(name, std::nullopt);
  }
  // SetUp has already built the client, so the variable has to take effect at request time.
  // libcurl by itself reads only the lower-case http_proxy.
  test::set_env("HTTP_PROXY", server_.origin());
  HttpRequest request;
  // Names under .invalid never resolve, so the call can succeed only through the proxy.
  request.url = "http://quarn-proxy-test.invalid/via-proxy";
  BufferedResponse response;
  const Exchange exchange = perform_buffered(*client_, request, response);
  // Cleared before the checks, so that later tests in this process connect directly.
  test::set_env("HTTP_PROXY", std::nullopt);
  EXPECT_EQ(exchange.failure, TransportFailure::none);
  // A proxy is sent the whole address in the request line; a direct request would show only
  // "/via-proxy".
  EXPECT_EQ(server_.last_request().path, "http://quarn-proxy-test.invalid/via-proxy");
}

}  // namespace
}  // namespace quarn
