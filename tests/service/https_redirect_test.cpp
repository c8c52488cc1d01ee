// A relay to an https service never follows a redirect to plain http: the answer is the failure
// sentence and the http server hears nothing. The service is a TLS server on loopback with a
// certificate made for this run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "commands/api_state.h"
#include "commands/command_work.h"
#include "loopback_server.h"
#include "service/http_client_testing.h"
#include "test_files.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// A self-signed certificate for 127.0.0.1 and its key, made with the openssl tool and removed
// with the folder at the end.
struct TestCertificate {
  fs::path folder = test::make_temp_folder("quarn-tls");
  fs::path certificate = folder / "certificate.pem";
  fs::path key = folder / "key.pem";

  TestCertificate() {
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key.string() + " -out " + certificate.string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  }
  ~TestCertificate() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

HttpJsonArgs get(std::string path) {
  HttpJsonArgs args;
  args.method = "GET";
  args.path = std::move(path);
  return args;
}

TEST(HttpsRedirect, ToPlainHttpIsRefusedBeforeAnyRequest) {
  const TestCertificate tls;
  quarn::test::LoopbackServer plain;
  plain.start();

  httplib::SSLServer service(tls.certificate.c_str(), tls.key.c_str());
  ASSERT_TRUE(service.is_valid());
  service.Get("/json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok":true})", "application/json");
  });
  service.Get("/leave", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain.origin() + "/landed", 302);
  });
  const int port = service.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { service.listen_after_bind(); });
  while (!service.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  ApiState state;
  state.service_origin = "https://127.0.0.1:" + std::to_string(port);
  state.client.with([&](ClientHandle& client) { client = build_http_client_trusting(tls.certificate, state.stop); });

  // The certificate is trusted and verified: a plain answer comes through.
  const CommandResult answered = http_json(state, get("/json"));
  EXPECT_TRUE(answered.ok) << answered.error;
  EXPECT_EQ(answered.value.at("body"), Json::parse(R"({"ok":true})"));

  const CommandResult redirected = http_json(state, get("/leave"));
  EXPECT_FALSE(redirected.ok);
  EXPECT_EQ(redirected.error, "ZOLT Quarn could not complete that request. Retry.");
  EXPECT_TRUE(plain.requests().empty());

  service.stop();
  serving.join();
}

}  // namespace
}  // namespace quarn
