#include "discovery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "job_timeline.h"
#include "request_body.h"
#include "service_state.h"
#include "text/ascii_text.h"
#include "text_rules.h"

namespace devservice {
namespace {

// Emptiness is tested first, so an "@name" search without a match also takes the short timeline of
// 2,000 ms instead of 6,000 ms. The vectors are static, which keeps phase pointers into them valid
// after the return and lets them be compared by address.
const std::vector<Phase>& phases_for(const DiscoveryRun& run) {
  static const std::vector<Phase> full = {{"running", "queued", 600},
                                          {"running", "finding_creators", 1400},
                                          {"running", "verifying_profiles", 1500},
                                          {"running", "loading_stats", 1500},
                                          {"running", "ranking", 1000}};
  static const std::vector<Phase> direct = {{"running", "queued", 600},
                                            {"running", "direct_username", 1400},
                                            {"running", "verifying_profiles", 1500},
                                            {"running", "loading_stats", 1500},
                                            {"running", "ranking", 1000}};
  static const std::vector<Phase> empty = {{"running", "queued", 600}, {"running", "finding_creators", 1400}};
  if (run.search.matches.empty()) return empty;
  return run.search.direct_username ? direct : full;
}

enum class Detail { found, verified, stats, ranked };

Json creator_row(const CreatorMatch& match, Detail detail) {
  const Creator& c = *match.creator;
  Json row{{"id", c.id},
           {"username", c.username},
           {"displayName", c.display_name},
           {"country", c.country_code},
           {"countryName", c.country_name},
           {"countryCode", c.country_code},
           {"niche", c.niche},
           {"categories", Json::array({Json{{"name", c.niche}}})}};
  // The key is left out of a found row, so a client can tell "not checked yet" from "not
  // verified".
  if (detail != Detail::found) row["verified"] = c.verified;
  if (detail == Detail::found || detail == Detail::verified) {
    row["followersStatus"] = "pending";
    row["statsStatus"] = "pending";
    return row;
  }
  // Some counts come from an older crawl; the client says so next to the figure.
  const bool stale = stable_hash(c.id) % 7 == 0;
  row["followerCount"] = c.followers;
  // The mark depends on the id alone, so it does not flip between polls or between the stats and
  // ranked rows.
  row["followersStatus"] = stale ? "stale" : "fresh";
  row["likesCount"] = c.likes;
  row["statsStatus"] = stale ? "stale" : "fresh";
  if (detail == Detail::ranked) row["fitScore"] = match.fit;
  return row;
}

// Rows in the order the crawl finds them, which is not the ranking.
std::vector<CreatorMatch> discovery_order(const std::vector<CreatorMatch>& matches) {
  auto order = matches;
  // The hash order does not depend on elapsed time, so rows already reported keep their place
  // while more are added behind them.
  std::sort(order.begin(), order.end(), [](const CreatorMatch& a, const CreatorMatch& b) {
    return stable_hash(a.creator->id) < stable_hash(b.creator->id);
  });
  return order;
}

std::vector<CreatorMatch> ranked(const std::vector<CreatorMatch>& matches, const std::string& sort) {
  auto order = matches;
  // The stable sort keeps the better fit first among equal follower counts. Any other sort word
  // leaves the fit order. The list was already cut to the best fits, so this reorders those and
  // does not bring in more followed creators.
  if (sort == "followers") {
    std::stable_sort(order.begin(), order.end(), [](const CreatorMatch& a, const CreatorMatch& b) {
      return a.creator->followers > b.creator->followers;
    });
  }
  return order;  // already best fit first
}

std::optional<int64_t> whole_count(const Json& value) {
  // Text such as "5000" and null are refused here. A fraction is cut off further down, so 1500.9
  // becomes 1500.
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || number < 0) return std::nullopt;
  // A bound past what a count can hold is as good as the largest count; converting it would be
  // undefined.
  constexpr auto kLargest = std::numeric_limits<int64_t>::max();
  // As a double the largest int64_t rounds up to 2^63, so the comparison must be >=. Anything
  // below that converts without overflow.
  if (number >= static_cast<double>(kLargest)) return kLargest;
  return static_cast<int64_t>(number);
}

void start_search(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the search as a JSON object.");
  BodyReader in(*body);
  const std::string query = trim(in.text("query").value_or(""));
  const std::string sort = in.text("sort").value_or("fit");
  const Json* filters = in.object("filters");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (query.empty()) return send_error(res, 400, "Type a niche, country, or creator name.");
  if (utf8_length(query) > 200) return send_error(res, 400, "Keep the search under 200 characters.");

  CreatorQuery search_query{query, {}, std::nullopt, std::nullopt};
  if (filters) {
    BodyReader filters_in(*filters, "filters.");
    const auto countries = filters_in.text_list("country");
    if (!filters_in.ok()) return send_error(res, 400, filters_in.problem());
    for (const auto& code : countries.value_or(std::vector<std::string>{})) {
      if (!trim(code).empty()) search_query.countries.push_back(quarn::ascii_uppered(trim(code)));
    }
    if (filters->contains("followersMin")) {
      search_query.followers_min = whole_count(filters->at("followersMin"));
      if (!search_query.followers_min) return send_error(res, 400, "Min followers must be a number.");
    }
    if (filters->contains("followersMax")) {
      search_query.followers_max = whole_count(filters->at("followersMax"));
      if (!search_query.followers_max) return send_error(res, 400, "Max followers must be a number.");
    }
    if (search_query.followers_min && search_query.followers_max &&
        *search_query.followers_min > *search_query.followers_max) {
      return send_error(res, 400, "Min followers cannot be above max followers.");
    }
  }

  std::lock_guard lock(state.mutex);
  Account* account = state.accounts.find_by_id(caller.account_id);
  if (!account) return send_error(res, 401, "Sign in to continue.");
  DiscoveryRun run;
  if (auto refusal = state.ledger.reserve(*account, kResearchCharge, kCostResearch, run.charge)) {
    return send_error(res, refusal->status, refusal->sentence);
  }
  run.id = "run_" + random_hex(12);
  run.account_id = account->id;
  run.query = query;
  run.started_ms = state.clock.now_ms();
  run.search = state.creators.search(search_query, state.creator_result_limit());
  Json answer = discovery_run_json(run, 0, sort);
  answer["creditsRemaining"] = state.ledger.balance(account->id);
  state.discovery.runs.emplace(run.id, std::move(run));
  send_json(res, 200, answer);
}

void poll_run(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  const auto it = state.discovery.runs.find(req.matches[1].str());
  // Another account's run gets the same answer as an unknown id, so the reply does not reveal that
  // it exists.
  if (it == state.discovery.runs.end() || it->second.account_id != caller.account_id) {
    return send_error(res, 404, "That search was not found. Start a new search.");
  }
  // The order is chosen anew on each poll and is not remembered in the run.
  const std::string sort = req.has_param("sort") ? req.get_param_value("sort") : "fit";
  Json answer = discovery_run_json(it->second, state.clock.now_ms() - it->second.started_ms, sort);
  answer["creditsRemaining"] = state.ledger.balance(caller.account_id);
  send_json(res, 200, answer);
}

}  // namespace

bool discovery_run_ended(const DiscoveryRun& run, int64_t elapsed_ms) {
  return timeline_at(phases_for(run), elapsed_ms).ended;
}

Json discovery_run_json(const DiscoveryRun& run, int64_t elapsed_ms, const std::string& sort) {
  const auto& phases = phases_for(run);
  const TimelinePoint point = timeline_at(phases, elapsed_ms);
  const auto& matches = run.search.matches;
  Json items = Json::array();
  Json partial = Json::array();
  Json warnings = Json::array();
  // The phase is read even when the timeline has ended, so timeline_at must return a phase for
  // that case too.
  std::string stage = point.phase->stage;

  if (point.ended) {
    if (matches.empty()) {
      stage = run.search.empty_stage;
      warnings.push_back(run.search.warning);
    } else {
      stage = "complete";
      for (const auto& match : ranked(matches, sort)) items.push_back(creator_row(match, Detail::ranked));
    }
  } else if (stage == "ranking") {
    // The ranked rows already go out as items during this last phase, while the answer still says
    // pending.
    for (const auto& match : ranked(matches, sort)) items.push_back(creator_row(match, Detail::ranked));
  } else if (stage != "queued" && !matches.empty()) {
    // Within a phase, the share of rows reported grows with the time spent in it.
    int64_t phase_start = 0;
    // The start of the phase is the sum of the durations before it. The address comparison works
    // because both pointers refer to the same static vector. At 4,250 ms, loading_stats began at
    // 3,500 ms, so half of its 1,500 ms has passed.
    for (const auto& phase : phases) {
      if (&phase == point.phase) break;
      phase_start += phase.duration_ms;
    }
    const double within = static_cast<double>(elapsed_ms - phase_start) / static_cast<double>(point.phase->duration_ms);
    const auto order = discovery_order(matches);
    const size_t n = order.size();
    const auto share = [n](double fraction) {
      // Rounding up shows at least one row as soon as any time has passed, and the minimum keeps
      // rounding from going past the list.
      return std::min(n, static_cast<size_t>(std::ceil(fraction * static_cast<double>(n))));
    };
    if (stage == "loading_stats") {
      // All rows stay listed here, and those from the front gain their figures first. Halfway
      // through, 15 of 30 have them.
      const size_t with_stats = share(within);
      for (size_t i = 0; i < n; ++i)
        partial.push_back(creator_row(order[i], i < with_stats ? Detail::stats : Detail::verified));
    } else if (stage == "verifying_profiles") {
      // This starts at the 40 percent where the finding phase stopped, so the list does not shrink
      // at the change. With 30 matches, halfway through finding shows 6 and halfway through
      // verifying shows 21.
      const size_t shown = share(0.4 + 0.6 * within);
      for (size_t i = 0; i < shown; ++i) partial.push_back(creator_row(order[i], Detail::verified));
    } else {
      const size_t shown = share(0.4 * within);
      for (size_t i = 0; i < shown; ++i) partial.push_back(creator_row(order[i], Detail::found));
    }
  }

  return Json{{"ok", true},
              {"searchRunId", run.id},
              {"id", run.id},
              {"query", run.query},
              {"pending", !point.ended},
              {"stage", stage},
              {"progress", point.progress},
              {"items", items},
              {"partialItems", partial},
              {"warnings", warnings}};
}

void settle_discovery(ServiceState& state) {
  const int64_t now = state.clock.now_ms();
  for (auto& [id, run] : state.discovery.runs) {
    // Skipping settled charges makes repeated calls harmless to the balance, and a run still in
    // progress keeps its reservation.
    if (run.charge.settled || !discovery_run_ended(run, now - run.started_ms)) continue;
    // A search that found nobody is given its credits back.
    if (run.search.matches.empty()) {
      state.ledger.refund(run.charge);
    } else {
      state.ledger.commit(run.charge);
    }
  }
}

void add_discovery_routes(Router& router) {
  router.post("/api/v1/discovery/search", Access::signed_in, start_search);
  router.get(R"(/api/v1/discovery/runs/([^/]+))", Access::signed_in, poll_run);
}

}  // namespace devservice
