// The session: one cookie jar shared by every request, replaced by logout while requests under way
// finish on the old one; and the locks that turn unusable when a holder fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <stdexcept>

#include "commands/api_state.h"
#include "commands/backend.h"
#include "commands/command_work.h"
#include "gate.h"
#include "loopback_server.h"
#include "scoped_env.h"
#include "service/relay_common.h"

namespace quarn {
namespace {

using quarn::test::Gate;
using quarn::test::LoopbackServer;

// Runs a Backend against a loopback server to show which cookie a request carries while others are
// in flight, after a logout, and once a lock has failed. Calls started through start_call run in
// the background, and two of the routes park on held_, so a test can act between a request's
// arrival and its answer. The /echo route reports the Cookie header it got, which is how the tests
// look into the jar. A test must open the gate before it waits for a held answer, or the wait
// would not end.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& http = server_.http();
    http.Post("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=abc; Path=/; HttpOnly");
      res.set_content(R"({"user":{"id":1}})", "application/json");
    });
    http.Get("/login-redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=redirected; Path=/");
      res.set_redirect("/echo");
    });
    http.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Json{{"cookie", req.get_header_value("Cookie")}}.dump(), "application/json");
    });
    // The redirect is sent only once the gate opens, so the client's follow-up request to /echo
    // shows the cookie in force at that later moment.
    http.Get("/held-then-echo", [this](const httplib::Request&, httplib::Response& res) {
      held_.wait();
      res.set_redirect("/echo");
    });
    // Sets the cookie in its head, then keeps its body open until the gate opens.
    http.Get("/cookie-then-held", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=early; Path=/");
      // Called again until done(): the first call, at offset 0, sends "[" and returns; the next,
      // at offset 1, waits at the gate and then sends "]". The whole body is "[]", which parses as
      // JSON.
      res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("[", 1);
          // A promise can be set only once, so a test may request this route a single time.
          head_sent_.set_value();
          return true;
        }
        held_.wait();
        sink.write("]", 1);
        sink.done();
        return true;
      });
    });
    server_.start();
    backend_ = std::make_unique<Backend>(server_.origin());
  }

  // A test that stops early at a failed ASSERT may leave a handler parked; opening the gate here
  // frees it before the server is destroyed.
  void TearDown() override { held_.open(); }

  std::string cookie_seen() {
    const CommandResult result = backend_->call("http_json", {{"method", "GET"}, {"path", "/echo"}});
    EXPECT_TRUE(result.ok) << result.error;
    return result.value["body"].value("cookie", "<none>");
  }

  std::future<CommandResult> start_call(const std::string& path) {
    // Shared with the callback, so the promise outlives this function and lasts until the answer
    // arrives.
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto future = answer->get_future();
    backend_->dispatch("http_json", {{"method", "GET"}, {"path", path}},
                       [answer](CommandResult result) { answer->set_value(std::move(result)); });
    return future;
  }

  Gate held_;  // these two outlive the server, whose handlers use them
  std::promise<void> head_sent_;
  LoopbackServer server_;
  std::unique_ptr<Backend> backend_;
};

TEST_F(SessionTest, CookieFromOneAnswerTravelsWithLaterRequestsInFlight) {
  auto first = start_call("/held-then-echo");
  auto second = start_call("/cookie-then-held");
  head_sent_.get_future().wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the head is on its way
  // Two requests hold two connections; this third one runs on another and still carries it.
  EXPECT_EQ(cookie_seen(), "sid=early");
  held_.open();
  EXPECT_TRUE(second.get().ok);
  // This request was parked before its redirect, so the follow-up to /echo picks up the cookie
  // that the second answer had stored meanwhile.
  EXPECT_EQ(first.get().value["body"]["cookie"], "sid=early");
}

TEST_F(SessionTest, CookieSetOnARedirectIsStoredAndSent) {
  const CommandResult result = backend_->call("http_json", {{"method", "GET"}, {"path", "/login-redirect"}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value["body"]["cookie"], "sid=redirected");
  // A separate call carries it too, so the cookie stayed in the jar beyond the redirect that set
  // it.
  EXPECT_EQ(cookie_seen(), "sid=redirected");
}

TEST_F(SessionTest, LogoutDropsTheJarWhileRequestsUnderWayKeepTheirs) {
  ASSERT_TRUE(backend_->call("http_json", {{"method", "POST"}, {"path", "/login"}}).ok);
  auto under_way = start_call("/held-then-echo");
  // Without this wait the logout could come first, and the request would then start on the new
  // client and prove nothing about the old one.
  ASSERT_TRUE(held_.await_waiting(1));

  const CommandResult out = backend_->call("logout", Json::object());
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_TRUE(out.value.is_null());
  held_.open();

  // Its redirect went out after the logout, still on the old client with the old cookie.
  const CommandResult finished = under_way.get();
  ASSERT_TRUE(finished.ok) << finished.error;
  EXPECT_EQ(finished.value["body"]["cookie"], "sid=abc");
  EXPECT_EQ(cookie_seen(), "");

  ASSERT_TRUE(backend_->call("http_json", {{"method", "POST"}, {"path", "/login"}}).ok);
  EXPECT_TRUE(backend_->call("logout", Json::object()).ok);
  // Logging out again with no session left succeeds, and null arguments do as well as an empty
  // object.
  EXPECT_TRUE(backend_->call("logout", nullptr).ok);
  EXPECT_EQ(cookie_seen(), "");
}

TEST_F(SessionTest, LogoutDiscardsOpenUploads) {
  const test::ScopedEnv env;
  const CommandResult first = backend_->call("studio_upload_begin", Json::object());
  const CommandResult second = backend_->call("studio_upload_begin", Json::object());
  ASSERT_TRUE(first.ok && second.ok) << first.error << second.error;
  const auto uploads = env.runtime / "zolt-quarn-desktop";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(uploads), {}), 2);

  ASSERT_TRUE(backend_->call("logout", Json::object()).ok);
  // Iterating a missing folder would throw, so this also requires logout to leave the folder
  // itself in place.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(uploads), {}), 0);
  // The id was valid until the logout; its refusal shows that the session forgot the upload,
  // beyond deleting its file.
  const CommandResult late = backend_->call("studio_upload_chunk", {{"id", first.value}, {"chunk", {1, 2, 3}}});
  EXPECT_EQ(late.error, "That recording expired. Record the reaction again.");
}

// An exception that escapes the callback leaves the lock unusable for later callers and still
// reaches this one, hence the EXPECT_THROW. It takes either of the state's guarded members.
void break_lock(auto& guarded) {
  EXPECT_THROW(guarded.with([](auto&) { throw std::runtime_error("failed halfway"); }), std::runtime_error);
}

TEST_F(SessionTest, UnusableClientLockFailsEveryUseOfTheSession) {
  ApiState& state = backend_->state();
  break_lock(state.client);
  EXPECT_FALSE(session_client(state).has_value());

  const char* const sentence = "The session lock failed. Retry.";
  EXPECT_EQ(backend_->call("http_json", {{"method", "GET"}, {"path", "/echo"}}).error, sentence);
  EXPECT_EQ(backend_->call("http_json", {{"method", "PATCH"}, {"path", "/echo"}}).error, sentence);
  // The path is judged before the client is fetched, so a bad path keeps its own sentence even
  // with the lock broken.
  EXPECT_EQ(backend_->call("http_json", {{"method", "GET"}, {"path", "api"}}).error,
            "That request path is not allowed.");
  EXPECT_EQ(backend_->call("logout", Json::object()).error, sentence);
  EXPECT_EQ(backend_->call("logout", Json::object()).error, sentence);  // for good, not once
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SessionTest, UnusableUploadLockStillLetsLogoutReplaceTheClient) {
  ASSERT_TRUE(backend_->call("http_json", {{"method", "POST"}, {"path", "/login"}}).ok);
  break_lock(backend_->state().uploads);
  EXPECT_TRUE(backend_->call("logout", Json::object()).ok);
  // The login had put sid=abc in the jar, so an empty cookie here proves that the client was
  // replaced.
  EXPECT_EQ(cookie_seen(), "");
}

}  // namespace
}  // namespace quarn
