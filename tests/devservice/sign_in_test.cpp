// Accounts and sessions through the backend's relay: password and WhatsApp sign-in, the session
// cookie, sign-out and the password change.
#include <gtest/gtest.h>

#include <httplib.h>

#include <regex>

#include "service_session.h"

namespace quarn::test {
namespace {

// Checks how sessions start and end, with a new service in each test so that a changed password or
// a used code cannot affect another. Most tests use ServiceSession, which stays signed in from one
// request to the next; the cookie test uses a plain HTTP client, because it has to read the
// Set-Cookie header itself. /api/auth/me serves as the probe: 200 with a session, 401 without one.
TEST(DevServiceSignIn, PasswordSignInStartsASessionThatSignOutEnds) {
  DevServiceProcess service;
  ServiceSession session(service);

  const Json before = session.request("GET", "/api/auth/me");
  EXPECT_EQ(before["status"], 401);
  EXPECT_FALSE(before["body"].value("error", "").empty());

  const Json wrong =
      session.request("POST", "/api/auth/login", Json{{"identifier", "demo"}, {"password", "nope-nope"}});
  EXPECT_EQ(wrong["status"], 401);
  EXPECT_EQ(wrong["body"]["error"], "That email or username and password do not match.");

  // The e-mail works as identifier too, in any letter case.
  const Json signed_in = session.sign_in("Demo@Example.com");
  EXPECT_EQ(signed_in["user"]["username"], "demo");
  EXPECT_EQ(signed_in["user"]["accountVerified"], true);

  const Json me = session.request("GET", "/api/auth/me");
  EXPECT_EQ(me["status"], 200);
  EXPECT_EQ(me["body"]["user"]["email"], "demo@example.com");
  // The credits listed with the user and the balance from the credits endpoint must agree.
  EXPECT_EQ(me["body"]["user"]["credits"], session.balance());

  EXPECT_EQ(session.request("POST", "/api/auth/logout")["status"], 200);
  EXPECT_EQ(session.request("GET", "/api/credits")["status"], 401);
}

TEST(DevServiceSignIn, SessionCookieIsHttpOnlyLaxAndUnguessable) {
  DevServiceProcess service;
  httplib::Client client("127.0.0.1", service.port());
  std::vector<std::string> tokens;
  // Two logins by the same account, so that their tokens can be compared below.
  for (int i = 0; i < 2; ++i) {
    auto res =
        client.Post("/api/auth/login", R"({"identifier":"demo","password":"demo-password"})", "application/json");
    ASSERT_TRUE(res);
    const std::string cookie = res->get_header_value("Set-Cookie");
    std::smatch match;
    // The pattern is anchored at both ends, so an added, missing or reordered attribute fails. The
    // captured group is the token: 64 lower-case hex digits, which is 32 bytes.
    ASSERT_TRUE(
        std::regex_search(cookie, match, std::regex("^quarn_session=([0-9a-f]{64}); Path=/; HttpOnly; SameSite=Lax$")))
        << cookie;
    tokens.push_back(match[1].str());
  }
  EXPECT_NE(tokens[0], tokens[1]);

  // A made-up token is no session.
  httplib::Headers forged = {{"Cookie", "quarn_session=" + std::string(64, 'a')}};
  // The made-up token has the right shape, 64 hex digits, so a check of its format alone would let
  // it through.
  auto res = client.Get("/api/auth/me", forged);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
}

TEST(DevServiceSignIn, WhatsAppCodeArrivesOnTheConsoleAndSignsIn) {
  DevServiceProcess service;
  ServiceSession session(service);
  // Written the way people type it, with a leading zero and a space; it must still lead to the
  // demo account.
  const Json number{{"purpose", "login"}, {"countryCode", "92"}, {"nationalNumber", "0300 1234567"}};

  const Json sent = session.request("POST", "/api/auth/whatsapp/send", number);
  EXPECT_EQ(sent["status"], 200);
  EXPECT_FALSE(sent["body"].value("message", "").empty());
  const std::string line = service.wait_for_line("your ZOLT Quarn code is");
  // Relies on the console line ending with the six digits of the code; text added after them would
  // break this.
  const std::string code = line.substr(line.size() - 6);
  EXPECT_EQ(service.control("GET", "/__test/whatsapp").body["code"], code);

  Json attempt = number;
  // Picks a code that is sure to be wrong, even when the real one happens to be 000000.
  attempt["code"] = code == "000000" ? "111111" : "000000";
  const Json wrong = session.request("POST", "/api/auth/whatsapp/verify", attempt);
  EXPECT_EQ(wrong["status"], 400);
  EXPECT_EQ(session.request("GET", "/api/auth/me")["status"], 401);

  // One wrong attempt must not use up the code: the right one is still accepted afterwards.
  attempt["code"] = code;
  const Json accepted = session.request("POST", "/api/auth/whatsapp/verify", attempt);
  EXPECT_EQ(accepted["status"], 200);
  EXPECT_EQ(accepted["body"]["user"]["username"], "demo");
  EXPECT_EQ(session.request("GET", "/api/auth/me")["status"], 200);

  // A code signs in once.
  EXPECT_EQ(session.request("POST", "/api/auth/whatsapp/verify", attempt)["status"], 400);
}

TEST(DevServiceSignIn, WhatsAppAnswersAlikeForUnknownNumbersAndUsesAFixedCodeWhenGiven) {
  DevServiceProcess service({"--whatsapp-code", "246810"});
  ServiceSession session(service);

  const Json unknown =
      session.request("POST", "/api/auth/whatsapp/send",
                      Json{{"purpose", "login"}, {"countryCode", "44"}, {"nationalNumber", "7700900123"}});
  const Json known =
      session.request("POST", "/api/auth/whatsapp/send",
                      Json{{"purpose", "login"}, {"countryCode", "92"}, {"nationalNumber", "3001234567"}});
  // Compares status and body together, so the answer gives no hint whether a number belongs to an
  // account.
  EXPECT_EQ(unknown, known);
  const Json accepted = session.request(
      "POST", "/api/auth/whatsapp/verify",
      Json{{"purpose", "login"}, {"code", "246810"}, {"countryCode", "92"}, {"nationalNumber", "3001234567"}});
  EXPECT_EQ(accepted["status"], 200);
}

TEST(DevServiceSignIn, PasswordChangeChecksTheCurrentPasswordAndLength) {
  DevServiceProcess service;
  ServiceSession session(service);
  ServiceSession other_device(service);
  session.sign_in("demo");
  other_device.sign_in("demo");

  struct Case {
    const char* current;
    const char* next;
    const char* error;
  };
  // Each case has a single fault: the first pairs a wrong current password with an acceptable new
  // one, the second a right current password with a new one of seven characters.
  const Case refused[] = {{"not-the-password", "brand-new-pass", "The current password is not right."},
                          {"demo-password", "seven77", "The new password needs at least 8 characters."}};
  for (const auto& c : refused) {
    const Json answer =
        session.request("POST", "/api/auth/password", Json{{"currentPassword", c.current}, {"newPassword", c.next}});
    EXPECT_EQ(answer["status"], 400) << c.next;
    EXPECT_EQ(answer["body"]["error"], c.error);
  }

  // This also shows that the refused attempts changed nothing, since the old password is still the
  // current one.
  const Json changed = session.request("POST", "/api/auth/password",
                                       Json{{"currentPassword", "demo-password"}, {"newPassword", "brand-new-pass"}});
  EXPECT_EQ(changed["status"], 200);
  EXPECT_EQ(session.request("GET", "/api/auth/me")["status"], 200);
  // The session that made the change stays signed in, while the account's other session is ended.
  EXPECT_EQ(other_device.request("GET", "/api/auth/me")["status"], 401);

  ServiceSession fresh(service);
  // Uses request and not sign_in, which would fail the test on the 401 expected here.
  EXPECT_EQ(
      fresh.request("POST", "/api/auth/login", Json{{"identifier", "demo"}, {"password", "demo-password"}})["status"],
      401);
  fresh.sign_in("demo", "brand-new-pass");
}

}  // namespace
}  // namespace quarn::test
