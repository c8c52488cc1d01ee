/*
 * Answers a channel search from a signed-in caller and charges for it. The handler checks the body
 * before touching shared state, then reserves the cost under the state's lock. It waits and
 * searches with the lock released, and takes the lock again to settle that same charge and report
 * the balance left afterwards.
 */
#include "youtube.h"

#include <thread>

#include "request_body.h"
#include "service_state.h"
#include "text_rules.h"

namespace devservice {
namespace {

constexpr int64_t kLookupMs = 1500;
constexpr int kDefaultLimit = 12;

void discover(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the search as a JSON object.");
  BodyReader in(*body);
  const std::string query = trim(in.text("query").value_or(""));
  const int64_t limit_asked = in.whole("limit").value_or(kDefaultLimit);
  // A null country, as the client sends when none is chosen, is the same as none.
  const std::string country = trim(in.text_or_null("country").value_or(""));
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (query.empty()) return send_error(res, 400, "Type a topic or channel name.");

  Charge charge;
  int limit = 0;
  {
    std::lock_guard lock(state.mutex);
    // Clamped while still 64 bits wide and only then narrowed, so a request for 0 or -5 channels
    // becomes 1 and a huge number becomes the cap.
    limit = static_cast<int>(std::clamp<int64_t>(limit_asked, 1, state.channel_result_cap()));
    Account* account = state.accounts.find_by_id(caller.account_id);
    if (!account) return send_error(res, 401, "Sign in to continue.");
    if (auto refusal = state.ledger.reserve(*account, kYoutubeCharge, kCostYoutubeResearch, charge)) {
      return send_error(res, refusal->status, refusal->sentence);
    }
  }
  // The lock is already released here, so other requests are not held up by the wait. At a speed
  // factor of 10 the 1500 ms pass in about 150 real ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(state.clock.real_ms_for(kLookupMs)));

  Json results = Json::array();
  for (const Channel* channel : state.channels.search(query, country, limit)) results.push_back(channel_json(*channel));

  std::lock_guard lock(state.mutex);
  // Nothing found costs nothing.
  if (results.empty()) {
    state.ledger.refund(charge);
  } else {
    // The reservation becomes final only here, before the balance is read for the answer.
    state.ledger.commit(charge);
  }
  send_json(res, 200,
            Json{{"ok", true},
                 {"query", query},
                 {"country", country.empty() ? Json(nullptr) : Json(country)},
                 {"results", results},
                 {"quota", {{"remaining", state.ledger.balance(caller.account_id)}, {"cost", kCostYoutubeResearch}}}});
}

}  // namespace

void add_youtube_routes(Router& router) { router.post("/api/youtube/discover", Access::signed_in, discover); }

}  // namespace devservice
