// Redirects that leave the service's origin: what reaches the other server, and what the page gets
// back. The service and the other origin are two real servers on loopback, on different ports.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "commands/command_work.h"
#include "file_test_support.h"
#include "loopback_server.h"
#include "scoped_env.h"
#include "test_files.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIncomplete = "ZOLT Quarn could not complete that request. Retry.";

// Headers the page may give a relayed request, meant for the service alone.
const std::map<std::string, std::string> kPageHeaders = {{"X-Csrf-Token", "csrf-1"}, {"X-Api-Key", "key-1"}};

class CrossOriginRedirect : public ::testing::Test {
 protected:
  test::ScopedEnv env;
  test::LoopbackServer service;
  test::LoopbackServer elsewhere;
  ApiState state;

  void SetUp() override {
    elsewhere.http().Get("/cdn/clip.mp4",
                         [](const httplib::Request&, httplib::Response& res) { res.set_content("clip", "video/mp4"); });
    elsewhere.http().Get(
        "/cdn/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/cdn/clip.mp4", 302); });
    elsewhere.http().Post(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"landed":true})", "application/json");
    });
    elsewhere.http().Get(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"landed":true})", "application/json");
    });
    elsewhere.start();

    // /away/<status>?to=<location> answers with that redirect.
    const auto away = [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_header("Location", req.get_param_value("to"));
    };
    service.http().Get(R"(/away/(\d+))", away);
    service.http().Post(R"(/away/(\d+))", away);
    service.http().Post("/tfs/api/transform/merge", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 308;
      res.set_header("Location", elsewhere.origin() + "/tfs/api/transform/merge");
    });
    service.http().Post("/here", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Json{{"body", req.body}, {"apiKey", req.get_header_value("X-Api-Key")}}.dump(),
                      "application/json");
    });
    service.http().Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Json{{"cookie", req.get_header_value("Cookie")}}.dump(), "application/json");
    });
    service.http().Get(
        "/video", [](const httplib::Request&, httplib::Response& res) { res.set_content("served here", "video/mp4"); });
    service.start();
    test::connect(state, service.origin());
  }

  // The service's path that redirects with `status` to `location`.
  static std::string away(int status, const std::string& location) {
    std::string escaped;
    for (const unsigned char c : location) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      escaped += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string{'%', kHex[c >> 4], kHex[c & 15]};
    }
    return "/away/" + std::to_string(status) + "?to=" + escaped;
  }

  CommandResult relay(const std::string& method, const std::string& path) {
    HttpJsonArgs args;
    args.method = method;
    args.path = path;
    args.headers = kPageHeaders;
    if (method == "POST") args.body = Json{{"password", "demo-password"}};
    return http_json(state, args);
  }
};

// The relay and the merge send the page's headers and body to the service only: a redirect to
// another origin, however it is written, ends the call with the relay's sentence and nothing of
// it reaches the other server.
TEST_F(CrossOriginRedirect, RelayAndMergeNeverLeaveTheOrigin) {
  const std::string port = std::to_string(elsewhere.port());
  const std::string own_port = std::to_string(service.port());
  struct Case {
    std::string method;
    int status;
    std::string location;
  } cases[] = {
      {"POST", 307, elsewhere.origin() + "/api/auth/login"},
      {"POST", 308, elsewhere.origin() + "/api/auth/login"},
      {"POST", 302, elsewhere.origin() + "/api/auth/login"},
      {"GET", 301, elsewhere.origin() + "/api/me"},
      {"GET", 303, "//127.0.0.1:" + port + "/api/me"},
      // Another name for the service's own host is another origin, as is another scheme.
      {"POST", 307, "http://localhost:" + own_port + "/here"},
      {"GET", 302, "https://127.0.0.1:" + own_port + "/cookie"},
      {"GET", 302, "ftp://127.0.0.1:" + port + "/api/me"},
  };
  for (const auto& c : cases) {
    service.clear();
    const CommandResult result = relay(c.method, away(c.status, c.location));
    EXPECT_FALSE(result.ok) << c.method << " " << c.status << " " << c.location;
    EXPECT_EQ(result.error, kIncomplete) << c.location;
    for (const auto& request : service.requests()) {
      EXPECT_TRUE(request.path.starts_with("/away/")) << request.path << " after " << c.location;
    }
  }

  const std::string upload = studio_upload_begin(state).value.get<std::string>();
  const std::string recording = "webm bytes";
  ASSERT_TRUE(studio_upload_chunk(state, upload,
                                  std::span(reinterpret_cast<const std::uint8_t*>(recording.data()), recording.size()))
                  .ok);
  const CommandResult merged = studio_merge(state, "job-1", "split", "", upload, "reaction.webm");
  EXPECT_FALSE(merged.ok);
  EXPECT_EQ(merged.error, kIncomplete);

  EXPECT_TRUE(elsewhere.requests().empty());
}

// Within the origin, a redirect keeps what HTTP keeps: a 307 POST goes on with its body and the
// page's headers, and a cookie set on the way is the session's.
TEST_F(CrossOriginRedirect, RedirectsWithinTheOriginStillCarryTheCall) {
  service.http().Post("/old-login", [](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Set-Cookie", "sid=on-the-way; Path=/");
    res.set_header("Location", "/here");
  });
  for (const std::string& location : {std::string("/here"), service.origin() + "/here",
                                      "HTTP://127.0.0.1:" + std::to_string(service.port()) + "/here"}) {
    const CommandResult result = relay("POST", away(307, location));
    ASSERT_TRUE(result.ok) << location << ": " << result.error;
    EXPECT_EQ(result.value["body"], (Json{{"body", R"({"password":"demo-password"})"}, {"apiKey", "key-1"}}))
        << location;
  }
  ASSERT_TRUE(relay("POST", "/old-login").ok);
  const CommandResult cookie = relay("GET", "/cookie");
  ASSERT_TRUE(cookie.ok) << cookie.error;
  EXPECT_EQ(cookie.value["body"]["cookie"], "sid=on-the-way");
  EXPECT_TRUE(elsewhere.requests().empty());
}

// A save may be handed to a file server on another origin, but only as a bare GET: none of the
// headers the service gets, and redirects from there followed the same way.
TEST_F(CrossOriginRedirect, SaveFollowsToAnotherOriginAsABareGet) {
  struct Case {
    std::string location;
    std::vector<std::string> paths_elsewhere;
  } cases[] = {
      {elsewhere.origin() + "/cdn/clip.mp4", {"/cdn/clip.mp4"}},
      {elsewhere.origin() + "/cdn/hop", {"/cdn/hop", "/cdn/clip.mp4"}},
  };
  for (const int status : {302, 307}) {
    for (const auto& c : cases) {
      elsewhere.clear();
      const CommandResult saved = save_download(state, away(status, c.location), "clip.mp4");
      ASSERT_TRUE(saved.ok) << c.location << ": " << saved.error;
      const fs::path path = saved.value["path"].get<std::string>();
      EXPECT_EQ(test::read_file(path), "clip") << c.location;
      fs::remove(path);

      std::vector<std::string> paths;
      for (const auto& request : elsewhere.requests()) {
        paths.push_back(request.path);
        EXPECT_EQ(request.method, "GET") << request.path;
        EXPECT_TRUE(request.body.empty()) << request.path;
        for (const char* header : {"Origin", "Referer", "Cookie", "Authorization"}) {
          EXPECT_FALSE(request.has_header(header)) << header << " sent to " << request.path;
        }
      }
      EXPECT_EQ(paths, c.paths_elsewhere) << c.location;
    }
  }
  // Its own origin's file still comes with the session's headers.
  const CommandResult here = save_download(state, "/video", "here.mp4");
  ASSERT_TRUE(here.ok) << here.error;
  EXPECT_EQ(service.last_request().header("Origin"), service.origin());
}

}  // namespace
}  // namespace quarn
