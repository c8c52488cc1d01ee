#include "control_routes.h"

#include <functional>

#include "request_body.h"
#include "service_state.h"

namespace devservice {
namespace {

using ControlHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Accepts the whole 127 block, IPv6 loopback, and IPv4 loopback in the mapped form a dual-stack
// socket reports.
bool loopback_peer(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// The returned lambda owns the handler, so a temporary can be passed in while routes are
// registered.
httplib::Server::Handler guarded(ControlHandler handler) {
  return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    if (!loopback_peer(req.remote_addr)) return send_error(res, 403, "Test controls answer only on loopback.");
    handler(req, res);
  };
}

// A body that yields no JSON object counts as an empty one, so handlers see absent fields rather
// than an error.
Json body_or_empty(const httplib::Request& req) { return json_object_body(req).value_or(Json::object()); }

void set_account(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  const Json body = body_or_empty(req);
  BodyReader in(body);
  const auto balance = in.whole("balance");
  const auto verified = in.flag("verified");
  // Both fields are optional and checked before anything changes; a body without them just reports
  // the account.
  if (!in.ok()) return send_error(res, 400, in.problem());
  std::lock_guard lock(state.mutex);
  Account* account = state.accounts.find_by_username(req.matches[1].str());
  if (!account) return send_error(res, 404, "No such account.");
  if (balance) state.ledger.set_balance(account->id, *balance);
  if (verified) account->account_verified = *verified;
  send_json(res, 200, Json{{"ok", true}, {"user", user_json(*account, state.ledger.balance(account->id))}});
}

void set_speed(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  const Json body = body_or_empty(req);
  const auto factor = BodyReader(body).number("factor");
  // The test for a missing value comes first, since an empty factor must not be dereferenced. Zero
  // and negative numbers are refused.
  if (!factor || *factor <= 0) return send_error(res, 400, "factor must be a number above 0.");
  state.clock.set_factor(*factor);
  send_json(res, 200, Json{{"ok", true}, {"factor", state.clock.factor()}});
}

// `{"limit": N}` sets the finders' result limit as --result-limit does; `{"limit": null}` goes back to
// each finder's own default.
void set_result_limit(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  const Json body = body_or_empty(req);
  const auto limit = body.find("limit");
  const bool to_default = limit != body.end() && limit->is_null();
  const auto value = to_default ? std::nullopt : BodyReader(body).whole("limit");
  if (!to_default && (!value || *value < 1 || *value > kMaxResultLimit)) {
    return send_error(res, 400,
                      "limit must be a whole number from 1 to " + std::to_string(kMaxResultLimit) + ", or null.");
  }
  std::lock_guard lock(state.mutex);
  state.result_limit = value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
  send_json(res, 200, Json{{"ok", true}, {"limit", value ? Json(*value) : Json(nullptr)}});
}

void last_whatsapp(ServiceState& state, const httplib::Request&, httplib::Response& res) {
  // The value read below is a reference into the account book, so the lock has to last until the
  // reply is built.
  std::lock_guard lock(state.mutex);
  const auto& sent = state.accounts.last_whatsapp();
  if (!sent) return send_error(res, 404, "No WhatsApp code was sent yet.");
  // A null code means a send was requested for a number without a verified account; the 404 above
  // means no send was recorded since the last reset.
  send_json(res, 200,
            Json{{"ok", true},
                 {"countryCode", sent->country_code},
                 {"nationalNumber", sent->national_number},
                 {"code", sent->code.empty() ? Json(nullptr) : Json(sent->code)}});
}

void add_fault(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  std::string problem;
  auto fault = fault_from_json(body_or_empty(req), problem);
  if (!fault) return send_error(res, 400, problem);
  state.controls.add_fault(*fault);
  send_json(res, 200, Json{{"ok", true}, {"fault", fault_json(*fault)}});
}

void list_requests(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  const std::string since = req.has_param("since") ? req.get_param_value("since") : "0";
  uint64_t after = 0;
  try {
    // Text such as "abc" makes stoull throw invalid_argument, and a number beyond its range throws
    // out_of_range; both end as 400.
    after = std::stoull(since);
  } catch (const std::exception&) {
    return send_error(res, 400, "since must be a whole number.");
  }
  send_json(res, 200,
            Json{{"ok", true},
                 {"requests",
                  state.controls.requests_json(req.get_param_value("path"), req.get_param_value("method"), after)}});
}

}  // namespace

void add_control_routes(httplib::Server& server, ServiceState& state) {
  const auto with_state = [&state](void (*handler)(ServiceState&, const httplib::Request&, httplib::Response&)) {
    return guarded(
        [&state, handler](const httplib::Request& req, httplib::Response& res) { handler(state, req, res); });
  };
  server.Post("/__test/reset", guarded([&state](const httplib::Request&, httplib::Response& res) {
                state.reset();
                send_json(res, 200, Json{{"ok", true}});
              }));
  server.Post(R"(/__test/accounts/([^/]+))", with_state(set_account));
  server.Post("/__test/speed", with_state(set_speed));
  server.Post("/__test/result-limit", with_state(set_result_limit));
  server.Get("/__test/whatsapp", with_state(last_whatsapp));
  server.Post("/__test/faults", with_state(add_fault));
  server.Get("/__test/faults", guarded([&state](const httplib::Request&, httplib::Response& res) {
               send_json(res, 200, Json{{"ok", true}, {"faults", state.controls.faults_json()}});
             }));
  server.Delete("/__test/faults", guarded([&state](const httplib::Request&, httplib::Response& res) {
                  state.controls.clear_faults();
                  send_json(res, 200, Json{{"ok", true}});
                }));
  server.Get("/__test/requests", with_state(list_requests));
  server.Delete("/__test/requests", guarded([&state](const httplib::Request&, httplib::Response& res) {
                  state.controls.clear_requests();
                  send_json(res, 200, Json{{"ok", true}});
                }));
}

}  // namespace devservice
