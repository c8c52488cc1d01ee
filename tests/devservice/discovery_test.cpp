// Creator and channel searches through the backend's relay: the run's stages and growing rows, the
// final ranking, the filters' warnings, and the credits each search moves.
#include <gtest/gtest.h>

#include <set>

#include "service_session.h"

namespace quarn::test {
namespace {

// Searches for creators and channels and checks the rows, stages, limits and credits that come
// back. A creator search is a run: start() returns its id and poll() is repeated until "pending"
// is false, whereas a channel search answers in a single request. SetUp sets the service's speed
// and signs in as demo, and a reset ends that session, so tests that reset must sign in again. The
// derived fixture runs the same helpers against a service started with its own result limit.
class DevServiceDiscovery : public ::testing::Test {
 protected:
  // Takes flags so that a derived fixture can start the service differently; by default there are
  // none.
  explicit DevServiceDiscovery(std::vector<std::string> args = {}) : service(std::move(args)) {}

  void SetUp() override {
    service.control("POST", "/__test/speed", Json{{"factor", 8}});
    session.sign_in("demo");
  }

  Json start(const Json& body) { return session.request("POST", "/api/v1/discovery/search", body); }
  Json poll(const std::string& run_id) {
    return session.request("GET", "/api/v1/discovery/runs/" + run_id + "?sort=fit");
  }

  // The rows a finished creator search reports, and how many channels a discover answer holds.
  size_t creators_found(const std::string& query) {
    // If the answer carries no id, converting the missing value to a string throws, and the test
    // fails here instead of polling a run that was never made.
    const std::string run_id = start(Json{{"query", query}, {"sort", "fit"}})["body"]["searchRunId"];
    const Json done =
        poll_until([&] { return poll(run_id); }, [](const Json& a) { return a["body"]["pending"] == false; });
    return done["body"]["items"].size();
  }
  size_t channels_found(int asked) {
    const Json body{{"query", "channels"}, {"limit", asked}, {"country", nullptr}, {"enrichment", "lite"}};
    return session.request("POST", "/api/youtube/discover", body)["body"]["results"].size();
  }

  // Must come before session, which is constructed from it.
  DevServiceProcess service;
  ServiceSession session{service};
};

TEST_F(DevServiceDiscovery, RunMovesThroughItsStagesToRankedItems) {
  const int64_t balance = session.balance();
  const Json started = start(Json{{"query", "cooking creators in Pakistan"}, {"sort", "fit"}});
  ASSERT_EQ(started["status"], 200);
  EXPECT_EQ(started["body"]["pending"], true);
  // The price of 10 is already taken in the first answer, while the run is still pending.
  EXPECT_EQ(started["body"]["creditsRemaining"], balance - 10);
  const std::string run_id = started["body"]["searchRunId"];

  const std::vector<std::string> order = {"queued",        "finding_creators", "verifying_profiles",
                                          "loading_stats", "ranking",          "complete"};
  std::vector<std::string> seen;
  size_t most_partial = 0;
  // The condition also records: it notes a stage when it differs from the last one seen, and keeps
  // the largest number of partial rows. A stage that passes between two polls is not seen, so the
  // check below must allow gaps.
  const Json done = poll_until([&] { return poll(run_id); },
                               [&](const Json& answer) {
                                 const Json& body = answer["body"];
                                 const std::string stage = body.value("stage", "");
                                 if (seen.empty() || seen.back() != stage) seen.push_back(stage);
                                 most_partial = std::max(most_partial, body["partialItems"].size());
                                 return body["pending"] == false;
                               });
  ASSERT_EQ(done["body"]["pending"], false);
  // Stages only move forward, and the run ends complete.
  size_t position = 0;
  // The position only grows, so skipped stages pass and a step back fails. Seen as queued,
  // ranking, complete, it goes 0, 4, 5; with loading_stats after ranking it would run from 4 to 6,
  // past the end.
  for (const auto& stage : seen) {
    while (position < order.size() && order[position] != stage) ++position;
    ASSERT_LT(position, order.size()) << "stage out of order: " << stage;
  }
  EXPECT_EQ(seen.back(), "complete");
  EXPECT_GT(most_partial, 0u);

  const Json& items = done["body"]["items"];
  ASSERT_FALSE(items.empty());
  // Starts at 101 so that the first row passes with any score up to that; from then on no score
  // may exceed the one before it.
  double previous = 101;
  std::set<std::string> ids;
  for (const auto& row : items) {
    EXPECT_EQ(row["countryCode"], "PK");
    EXPECT_NE(row["niche"].get<std::string>().find("cook"), std::string::npos);
    EXPECT_TRUE(row["followerCount"].is_number());
    EXPECT_LE(row["fitScore"].get<double>(), previous);
    previous = row["fitScore"].get<double>();
    ids.insert(row["id"].get<std::string>());
  }
  // The set drops repeated ids, so equal sizes mean that no creator is listed twice.
  EXPECT_EQ(ids.size(), items.size());
  EXPECT_TRUE(done["body"]["partialItems"].empty());

  // The search cost its price once: reserved at the start, committed at the end.
  EXPECT_EQ(session.balance(), balance - 10);
  const Json history = session.request("GET", "/api/credits")["body"]["history"];
  // The history has the newest entry first: the commit stands at 0 and the earlier reservation,
  // with its delta of -10, at 1.
  EXPECT_EQ(history[0]["reason"], "RESEARCH_DISCOVER_COMMIT");
  EXPECT_EQ(history[1]["reason"], "RESEARCH_DISCOVER");
  EXPECT_EQ(history[1]["delta"], -10);
}

TEST_F(DevServiceDiscovery, FiltersThatRemoveEverythingWarnAndRefund) {
  struct Case {
    Json body;
    // The stage the run must end in, which names the step that left no rows.
    const char* stage;
  };
  const Case cases[] = {
      {Json{{"query", "qwxzv"}, {"sort", "fit"}}, "no_handles_found"},
      {Json{{"query", "cooking"}, {"sort", "fit"}, {"filters", {{"country", {"XX"}}}}}, "country_filtered"},
      {Json{{"query", "cooking"}, {"sort", "fit"}, {"filters", {{"followersMin", 900000000}}}}, "follower_filtered"},
      // Past any count a creator can have (and past what a 64-bit count holds).
      {Json{{"query", "cooking"}, {"sort", "fit"}, {"filters", {{"followersMin", 1e300}}}}, "follower_filtered"},
  };
  // Read once before the four searches, so the final comparison fails if even one of them keeps
  // its price.
  const int64_t balance = session.balance();
  for (const auto& c : cases) {
    const std::string run_id = start(c.body)["body"]["searchRunId"];
    const Json done =
        poll_until([&] { return poll(run_id); }, [](const Json& a) { return a["body"]["pending"] == false; });
    EXPECT_EQ(done["body"]["stage"], c.stage);
    EXPECT_TRUE(done["body"]["items"].empty());
    ASSERT_EQ(done["body"]["warnings"].size(), 1u) << c.stage;
    EXPECT_TRUE(done["body"]["warnings"][0].is_string());
  }
  EXPECT_EQ(session.balance(), balance);
}

TEST_F(DevServiceDiscovery, FollowerRangeIsHonouredAndUnknownRunsAre404) {
  const Json filters{{"followersMin", 100000}, {"followersMax", 2000000}};
  const std::string run_id =
      start(Json{{"query", "fitness"}, {"sort", "fit"}, {"filters", filters}})["body"]["searchRunId"];
  const Json done =
      poll_until([&] { return poll(run_id); }, [](const Json& a) { return a["body"]["pending"] == false; });
  ASSERT_FALSE(done["body"]["items"].empty());
  // Both bounds may be met exactly: 100000 and 2000000 followers are within the range.
  for (const auto& row : done["body"]["items"]) {
    EXPECT_GE(row["followerCount"].get<int64_t>(), 100000);
    EXPECT_LE(row["followerCount"].get<int64_t>(), 2000000);
  }

  const Json unknown = poll("run_does_not_exist");
  EXPECT_EQ(unknown["status"], 404);
  EXPECT_FALSE(unknown["body"].value("error", "").empty());

  // Another account cannot read this run.
  ServiceSession stranger(service);
  stranger.sign_in("newbie");
  // The answer is the same 404 as for a run that does not exist, though this run is finished and
  // its owner can read it.
  EXPECT_EQ(stranger.request("GET", "/api/v1/discovery/runs/" + run_id)["status"], 404);
}

TEST_F(DevServiceDiscovery, YouTubeHonoursLimitAndCountry) {
  const int64_t balance = session.balance();
  // The country is sent in lower case and must still match rows marked "PK".
  const Json answer =
      session.request("POST", "/api/youtube/discover",
                      Json{{"query", "cooking"}, {"limit", 5}, {"country", "pk"}, {"enrichment", "lite"}});
  ASSERT_EQ(answer["status"], 200);
  const Json& results = answer["body"]["results"];
  ASSERT_FALSE(results.empty());
  // The limit is a ceiling, since the country filter may leave fewer than five rows.
  EXPECT_LE(results.size(), 5u);
  for (const auto& row : results) {
    EXPECT_EQ(row["country"], "PK");
    EXPECT_EQ(row["channel_id"].get<std::string>().rfind("UC", 0), 0u);
    EXPECT_TRUE(row["subscriber_count"].is_number());
  }
  // A channel search costs 8 credits, against 10 for a creator search.
  EXPECT_EQ(answer["body"]["quota"]["remaining"], balance - 8);

  const Json any_country =
      session.request("POST", "/api/youtube/discover",
                      Json{{"query", "cooking"}, {"limit", 12}, {"country", nullptr}, {"enrichment", "lite"}});
  EXPECT_EQ(any_country["body"]["results"].size(), 12u);
}

// A phrase of filler words only ("creators", "channels") matches the whole catalogue, so the limit
// alone decides how many come back.
TEST_F(DevServiceDiscovery, ResultLimitControlSetsBothFindersAndResetRestoresIt) {
  // The starting limits are 30 creators and 50 channels; the request for 80 channels is cut to 50.
  EXPECT_EQ(creators_found("creators"), 30u);
  EXPECT_EQ(channels_found(80), 50u);

  struct Case {
    Json limit;
    size_t creators;
    size_t channels_asking_12;
    size_t channels_asking_80;
  };
  // A channel answer holds the smaller of the number asked for and the limit: at 40, asking for 12
  // gives 12 and asking for 80 gives 40. Creator searches ask for no number, so they return the
  // limit itself. The null row comes after the others to show that it brings back 30 and 50.
  const Case cases[] = {
      {3, 3, 3, 3},
      {40, 40, 12, 40},
      {5000, 5000, 12, 80},
      {nullptr, 30, 12, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    const auto answer = service.control("POST", "/__test/result-limit", Json{{"limit", c.limit}});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["limit"], c.limit);
    EXPECT_EQ(creators_found("creators"), c.creators);
    EXPECT_EQ(channels_found(12), c.channels_asking_12);
    EXPECT_EQ(channels_found(80), c.channels_asking_80);
  }

  // 0 and 100001 lie outside the range, 2.5 is not whole, and "40" is text although it reads as a
  // number.
  for (const Json& refused : {Json(0), Json(100001), Json(2.5), Json("40"), Json::object()}) {
    EXPECT_EQ(service.control("POST", "/__test/result-limit", Json{{"limit", refused}}).status, 400) << refused.dump();
  }
  // Leaving the limit out is refused, unlike an explicit null, which restores the starting limits.
  EXPECT_EQ(service.control("POST", "/__test/result-limit", Json::object()).status, 400);

  // Sets a limit other than the default first, so that the 30 found after the reset can only come
  // from the reset.
  ASSERT_EQ(service.control("POST", "/__test/result-limit", Json{{"limit", 4}}).status, 200);
  ASSERT_EQ(service.control("POST", "/__test/reset").status, 200);
  session.sign_in("demo");
  EXPECT_EQ(creators_found("creators"), 30u);
}

// Starts the service with --result-limit 5000, which becomes its starting limit.
class DevServiceWithResultLimit : public DevServiceDiscovery {
 protected:
  DevServiceWithResultLimit() : DevServiceDiscovery({"--result-limit", "5000"}) {}
};

TEST_F(DevServiceWithResultLimit, FlagReturnsTheWholeCatalogueAndResetKeepsIt) {
  EXPECT_EQ(creators_found("creators"), 5000u);
  EXPECT_EQ(channels_found(1500), 1500u);
  // The reset returns to the limit given by the flag, not to the built-in 30.
  ASSERT_EQ(service.control("POST", "/__test/reset").status, 200);
  session.sign_in("demo");
  EXPECT_EQ(creators_found("creators"), 5000u);
}

}  // namespace
}  // namespace quarn::test
