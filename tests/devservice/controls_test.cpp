// The test controls do what they say, the service guards its origin, and the page is served.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <fstream>

#include "scoped_env.h"
#include "service_session.h"

namespace quarn::test {
namespace {

// Sets faults, balances and resets through the service's control paths, then checks what a client
// sees. Fixture tests get a fresh service process and a session signed in as demo; control() talks
// to the service directly, while session.request() and session.relay() take the route under test.
// request() gives the answer's status and body as JSON, and relay() gives a CommandResult, which
// can also show a transport failure. The last two tests start their own process, because they need
// other flags.
class DevServiceControls : public ::testing::Test {
 protected:
  void SetUp() override { session.sign_in("demo"); }

  // ASSERT_EQ returns from this helper only, so after a refused fault the test is marked failed
  // but its body still runs on.
  void add_fault(const Json& fault) {
    ASSERT_EQ(service.control("POST", "/__test/faults", fault).status, 200) << fault.dump();
  }

  // Declared before session, which is built from it and must be destroyed first.
  DevServiceProcess service;
  ServiceSession session{service};
};

TEST_F(DevServiceControls, StatusFaultAnswersTheNextRequestsThenStops) {
  add_fault(Json{{"path", "/api/credits"}, {"times", 2}, {"status", 503}, {"body", {{"error", "Down for a moment."}}}});
  for (int i = 0; i < 2; ++i) {
    const Json answer = session.request("GET", "/api/credits");
    EXPECT_EQ(answer["status"], 503);
    EXPECT_EQ(answer["body"], (Json{{"error", "Down for a moment."}}));
  }
  // The two passes above used up the fault's count of 2, so the third request gets the normal
  // answer and the fault has left the list.
  EXPECT_EQ(session.request("GET", "/api/credits")["status"], 200);
  EXPECT_TRUE(service.control("GET", "/__test/faults").body["faults"].empty());
}

TEST_F(DevServiceControls, FaultCanSendRawTextAndMatchAPathPrefixAndMethod) {
  add_fault(Json{{"path", "/api/download/*"},
                 {"method", "GET"},
                 {"status", 502},
                 {"body", "<html>Bad gateway</html>"},
                 {"contentType", "text/html"}});
  // This path matches the prefix too, so only the method keeps the fault away from it; the 400 is
  // the service's own refusal.
  const Json post = session.request("POST", "/api/download/speed", Json{{"url", "nope"}});
  EXPECT_EQ(post["status"], 400);  // another method: the normal answer
  const Json get = session.request("GET", "/api/download/speed/dl_x");
  EXPECT_EQ(get["status"], 502);
  // The body is not JSON, so its text is found under "raw" instead of as parsed fields.
  EXPECT_EQ(get["body"]["raw"], "<html>Bad gateway</html>");
}

TEST_F(DevServiceControls, SlowAndDroppedAnswersReachTheRelayAsTransportFailures) {
  add_fault(Json{{"path", "/api/auth/me"}, {"delayMs", 2500}});
  const auto started = std::chrono::steady_clock::now();
  // The relay's limit of 1000 ms runs out well before the fault's delay of 2500 ms.
  const CommandResult slow = session.relay("GET", "/api/auth/me", nullptr, nullptr, 1000);
  EXPECT_FALSE(slow.ok);
  EXPECT_EQ(slow.error, "ZOLT Quarn took too long to answer. Retry.");
  // Staying under 2400 ms shows that the relay gave up by itself and did not sit out the delay.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2400));

  add_fault(Json{{"path", "/api/auth/me"}, {"drop", "before-head"}});
  const CommandResult dropped = session.relay("GET", "/api/auth/me");
  EXPECT_FALSE(dropped.ok);
  EXPECT_EQ(dropped.error, "Could not reach ZOLT Quarn. Check your connection and retry.");

  // Here the answer has begun before it is cut, so the error differs from the one above, where
  // nothing came back.
  add_fault(Json{{"path", "/api/auth/me"}, {"drop", "mid-body"}, {"contentType", "application/json"}});
  const CommandResult cut = session.relay("GET", "/api/auth/me");
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.error, "ZOLT Quarn could not complete that request. Retry.");

  // A delay without a status ends in the normal answer.
  add_fault(Json{{"path", "/api/auth/me"}, {"delayMs", 300}});
  EXPECT_EQ(session.request("GET", "/api/auth/me")["status"], 200);
}

TEST_F(DevServiceControls, RequestLogShowsExactlyWhatTheBackendSent) {
  // Empties the log so that earlier requests, such as those of the sign-in, cannot be counted
  // below.
  service.control("DELETE", "/__test/requests");
  session.request("POST", "/api/archive/download",
                  Json{{"url", "https://youtu.be/abc"}, {"option", "original"}, {"quality", "1080"}},
                  Json{{"X-Accepted-Terms", "true"}});
  // The filter ignores the method's case: "post" finds the request logged as "POST".
  const Json requests =
      service.control("GET", "/__test/requests?path=/api/archive/download&method=post").body["requests"];
  ASSERT_EQ(requests.size(), 1u);
  const Json& sent = requests[0];
  EXPECT_EQ(sent["method"], "POST");
  EXPECT_EQ(sent["json"], (Json{{"url", "https://youtu.be/abc"}, {"option", "original"}, {"quality", "1080"}}));
  // The log holds header names in lower case, however they were sent. Origin, referer and cookie
  // were not given in the request above, so their presence shows what was added on the way.
  EXPECT_EQ(sent["headers"]["x-accepted-terms"], "true");
  EXPECT_EQ(sent["headers"]["origin"], service.origin());
  EXPECT_EQ(sent["headers"]["referer"], service.origin() + "/");
  EXPECT_NE(sent["headers"]["cookie"].get<std::string>().find("quarn_session="), std::string::npos);

  const uint64_t seq = sent["seq"];
  session.request("GET", "/api/credits");
  // "since" leaves out the entry with that number itself, so the download request does not come
  // back and one entry remains.
  const Json later = service.control("GET", "/__test/requests?since=" + std::to_string(seq)).body["requests"];
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]["path"], "/api/credits");
}

TEST_F(DevServiceControls, ResetRestoresTheStartingState) {
  service.control("POST", "/__test/accounts/demo", Json{{"balance", 7}});
  EXPECT_EQ(session.balance(), 7);
  EXPECT_EQ(service.control("POST", "/__test/reset").status, 200);
  // A reset ends the session as well as restoring the balance, so the test must sign in again
  // before it can read 2545.
  EXPECT_EQ(session.request("GET", "/api/credits")["status"], 401);  // sessions ended
  session.sign_in("demo");
  EXPECT_EQ(session.balance(), 2545);
  EXPECT_EQ(service.control("POST", "/__test/accounts/nobody", Json{{"balance", 1}}).status, 404);
}

TEST_F(DevServiceControls, RequestsFromAnotherSiteOrHostAreRefused) {
  // A bare client is used here because the test has to choose the Origin and Host headers itself.
  httplib::Client client("127.0.0.1", service.port());
  auto foreign = client.Post("/api/auth/login", {{"Origin", "http://evil.example"}},
                             R"({"identifier":"demo","password":"demo-password"})", "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  // The status alone is not enough: a refused login must not hand out a session cookie either.
  EXPECT_FALSE(foreign->has_header("Set-Cookie"));

  auto rebound = client.Get("/api/auth/me", {{"Host", "attacker.example"}});
  ASSERT_TRUE(rebound);
  EXPECT_EQ(rebound->status, 403);
}

// A request with neither a length nor chunks carries no body, as the relay sends a PUT or DELETE
// without one: the service answers it at once instead of waiting for a body until the connection
// times out. The relay's deadline is far shorter than that time-out.
TEST_F(DevServiceControls, BodilessRequestsAreAnsweredAtOnce) {
  for (const char* method : {"PUT", "DELETE"}) {
    const CommandResult answer = session.relay(method, "/api/credits", nullptr, nullptr, 5000);
    ASSERT_TRUE(answer.ok) << method << ": " << answer.error;
    // The result is ok although the status is 404: ok means that an answer arrived, not that the
    // service accepted the request.
    EXPECT_EQ(answer.value["status"], 404) << method;
    EXPECT_EQ(answer.value["body"]["error"], "ZOLT Quarn does not offer that request.") << method;
  }
}

TEST(DevServiceWithoutControls, ControlPathsAreNotOffered) {
  DevServiceProcess service({}, false);
  httplib::Client client("127.0.0.1", service.port());
  for (const char* path : {"/__test/reset", "/__test/faults", "/__test/speed"}) {
    auto res = client.Post(path, "{}", "application/json");
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
  // wait_for_line returns an empty string when its time runs out, so a non-empty one means the
  // line was printed.
  EXPECT_TRUE(service.wait_for_line("test controls: off").size() > 0);
}

TEST(DevServiceFrontEnd, ServesThePageAndItsFilesButNeverForServicePaths) {
  ScopedEnv env;
  // The page's files are written before the service starts with their folder as its front end.
  const auto page = env.root / "page";
  std::filesystem::create_directories(page / "assets");
  std::ofstream(page / "index.html") << "<!doctype html><div id=\"root\"></div>";
  std::ofstream(page / "assets" / "app.js") << "console.log(1)";
  DevServiceProcess service({"--frontend", page.string()});
  httplib::Client client("127.0.0.1", service.port());

  struct Case {
    const char* path;
    int status;
    const char* type_start;
  };
  // "/account" has no file of its own and still gets the page, while unknown paths under /api/ and
  // /tfs/api/ get a JSON 404, so a caller never mistakes the page for an answer.
  const Case cases[] = {{"/", 200, "text/html"},
                        {"/assets/app.js", 200, "text/javascript"},
                        {"/account", 200, "text/html"},
                        {"/api/unknown", 404, "application/json"},
                        {"/tfs/api/unknown", 404, "application/json"}};
  for (const auto& c : cases) {
    auto res = client.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    // rfind from position 0 tests the start of the text, so a suffix such as a charset is allowed.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type_start, 0), 0u)
        << c.path << ": " << res->get_header_value("Content-Type");
  }
}

}  // namespace
}  // namespace quarn::test
