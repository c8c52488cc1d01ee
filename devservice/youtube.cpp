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
  const std::string query = trim(text_field(*body, "query"));
  if (query.empty()) return send_error(res, 400, "Type a topic or channel name.");
  const Json limit_value = body->value("limit", Json());
  const int limit = limit_value.is_number_integer() ? std::clamp(limit_value.get<int>(), 1, ChannelCatalogue::kMaxLimit)
                                                    : kDefaultLimit;
  const std::string country = trim(text_field(*body, "country"));

  Charge charge;
  {
    std::lock_guard lock(state.mutex);
    Account* account = state.accounts.find_by_id(caller.account_id);
    if (!account) return send_error(res, 401, "Sign in to continue.");
    if (auto refusal = state.ledger.reserve(*account, kYoutubeCharge, kCostYoutubeResearch, charge)) {
      return send_error(res, refusal->status, refusal->sentence);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(state.clock.real_ms_for(kLookupMs)));

  Json results = Json::array();
  for (const Channel* channel : state.channels.search(query, country, limit)) results.push_back(channel_json(*channel));

  std::lock_guard lock(state.mutex);
  // Nothing found costs nothing.
  if (results.empty()) {
    state.ledger.refund(charge);
  } else {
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
