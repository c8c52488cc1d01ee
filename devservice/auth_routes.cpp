/*
 * Answers the account requests of the HTTP service, from signing in to reading credits and
 * purchases. Handlers that take a body parse and check it first, then hold state.mutex around
 * their use of the account book and the ledger. Password and WhatsApp sign-in meet in sign_in,
 * which replaces the caller's session and sets the cookie. An Account pointer points into the
 * book, so it must not be used after the lock is released.
 */
#include "auth_routes.h"

#include "console.h"
#include "request_body.h"
#include "service_state.h"
#include "text_rules.h"

namespace devservice {
namespace {

// Starts a session for the account and answers the sign-in; an older session of this client ends.
void sign_in(ServiceState& state, const Caller& caller, const Account& account, httplib::Response& res) {
  // The calling handler already holds state.mutex, which this function does not take itself.
  // end_session ignores a token it does not know.
  if (!caller.token.empty()) state.accounts.end_session(caller.token);
  const std::string token = state.accounts.start_session(account.id);
  // HttpOnly keeps the token from page scripts. Without Max-Age or Expires the browser treats this
  // as a session cookie. Path must equal the one logout sends, or the browser would keep this
  // cookie after sign-out.
  res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax");
  send_json(res, 200, Json{{"ok", true}, {"user", user_json(account, state.ledger.balance(account.id))}});
}

void login(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Enter your email or username and password.");
  BodyReader in(*body);
  const auto identifier = in.text("identifier");
  const auto password = in.text("password");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (!identifier || !password) return send_error(res, 400, "Enter your email or username and password.");
  // Held until sign_in has finished, because account points into the book. An unknown name and a
  // wrong password both arrive as nullptr and get the same 401.
  std::lock_guard lock(state.mutex);
  const Account* account = state.accounts.authenticate(*identifier, *password);
  if (!account) return send_error(res, 401, "That email or username and password do not match.");
  sign_in(state, caller, *account, res);
}

void whatsapp_send(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller&) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the number as a JSON object.");
  BodyReader in(*body);
  // Absent fields become empty strings, so a missing purpose is refused below like an unsupported
  // one.
  const std::string purpose = in.text("purpose").value_or("");
  const std::string country = in.text("countryCode").value_or("");
  const std::string national = in.text("nationalNumber").value_or("");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (purpose != "login") return send_error(res, 400, "That code purpose is not supported.");
  // The test is on the digits that remain: "+" or "00" leaves none and is refused, while "+92"
  // leaves "92".
  if (phone_digits(country).empty()) return send_error(res, 400, "Choose the country code of your WhatsApp number.");
  if (phone_digits(national).empty()) return send_error(res, 400, "Enter your WhatsApp number.");

  // The result is a copy declared outside the block, so the lock can be released before the
  // console write and the reply.
  SentWhatsApp sent;
  {
    std::lock_guard lock(state.mutex);
    sent = state.accounts.send_code(country, national);
  }
  const std::string number = "+" + sent.country_code + " " + sent.national_number;
  console_line(sent.code.empty() ? "WhatsApp to " + number + ": no verified account has this number, nothing sent"
                                 : "WhatsApp to " + number + ": your ZOLT Quarn code is " + sent.code);
  // The same answer either way, so the form does not reveal which numbers have accounts.
  send_json(res, 200,
            Json{{"ok", true}, {"message", "If this number is on a verified account, we sent a WhatsApp code."}});
}

void whatsapp_verify(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the code as a JSON object.");
  BodyReader in(*body);
  const std::string purpose = in.text("purpose").value_or("");
  const std::string country = in.text("countryCode").value_or("");
  const std::string national = in.text("nationalNumber").value_or("");
  const std::string code = in.text("code").value_or("");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (purpose != "login") return send_error(res, 400, "That code purpose is not supported.");
  std::lock_guard lock(state.mutex);
  std::string account_id;
  // account_id is filled in only on acceptance. The lock covers the check, the lookup and sign_in,
  // and an accepted code is used up even if the lookup then fails.
  switch (state.accounts.check_code(country, national, code, account_id)) {
    case CodeCheck::wrong:
      return send_error(res, 400, "That code is not right. Check WhatsApp and try again.");
    case CodeCheck::expired:
      return send_error(res, 400, "That code has expired. Send a new code.");
    case CodeCheck::accepted:
      break;
  }
  const Account* account = state.accounts.find_by_id(account_id);
  if (!account) return send_error(res, 400, "That code has expired. Send a new code.");
  sign_in(state, caller, *account, res);
}

void logout(ServiceState& state, const httplib::Request&, httplib::Response& res, const Caller& caller) {
  {
    std::lock_guard lock(state.mutex);
    // The route is open to callers without a session; ending an empty or unknown token changes
    // nothing, and the answer is still ok.
    state.accounts.end_session(caller.token);
  }
  // Max-Age=0 makes the browser drop the cookie at once; name and Path have to match those set in
  // sign_in.
  res.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Lax; Max-Age=0");
  send_json(res, 200, Json{{"ok", true}});
}

void me(ServiceState& state, const httplib::Request&, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  const Account* account = state.accounts.find_by_id(caller.account_id);
  if (!account) return send_error(res, 401, "Sign in to continue.");
  send_json(res, 200, Json{{"ok", true}, {"user", user_json(*account, state.ledger.balance(account->id))}});
}

void change_password(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Enter the current and the new password.");
  BodyReader in(*body);
  const auto current = in.text("currentPassword");
  const auto next = in.text("newPassword");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (!current || !next) return send_error(res, 400, "Enter the current and the new password.");
  std::lock_guard lock(state.mutex);
  Account* account = state.accounts.find_by_id(caller.account_id);
  if (!account) return send_error(res, 401, "Sign in to continue.");
  if (!same_secret(*current, account->password)) return send_error(res, 400, "The current password is not right.");
  // Length comes from utf8_length rather than size(), since the message speaks of characters. The
  // 8 in that message is written out and has to follow kMinPasswordLength.
  if (utf8_length(*next) < AccountBook::kMinPasswordLength) {
    return send_error(res, 400, "The new password needs at least 8 characters.");
  }
  account->password = *next;
  // Other devices signed in with the old password have to sign in again.
  state.accounts.end_other_sessions(account->id, caller.token);
  send_json(res, 200, Json{{"ok", true}, {"message", "Password updated."}});
}

void credits(ServiceState& state, const httplib::Request&, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  const Account* account = state.accounts.find_by_id(caller.account_id);
  if (!account) return send_error(res, 401, "Sign in to continue.");
  send_json(res, 200, state.ledger.credits_json(*account));
}

void purchases(ServiceState& state, const httplib::Request&, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  // No account lookup is made here: the ledger is asked by id alone.
  send_json(res, 200, state.ledger.purchases_json(caller.account_id));
}

}  // namespace

// Sign-in and sign-out are open to anyone; the signed_in routes rely on caller.account_id to
// select whose data they touch.
void add_auth_routes(Router& router) {
  router.post("/api/auth/login", Access::anyone, login);
  router.post("/api/auth/whatsapp/send", Access::anyone, whatsapp_send);
  router.post("/api/auth/whatsapp/verify", Access::anyone, whatsapp_verify);
  router.post("/api/auth/logout", Access::anyone, logout);
  router.get("/api/auth/me", Access::signed_in, me);
  router.post("/api/auth/password", Access::signed_in, change_password);
  router.get("/api/credits", Access::signed_in, credits);
  router.get("/api/billing/purchases", Access::signed_in, purchases);
}

}  // namespace devservice
