// Transform Studio through the backend: the prepare answer that waits while its status can be read by
// the client's prepare id, merges in both layouts saved as real videos, and the fallback to the source.
#include <gtest/gtest.h>

#include <future>

#include "scoped_env.h"
#include "service_session.h"

namespace quarn::test {
namespace {

// Tells poll_until when to stop. "failed" counts as an end too, so a broken merge ends the wait at
// once and shows up in the assertion that follows. An answer without a status reads as "" and
// keeps the poll going.
bool merge_done(const Json& answer) {
  const std::string status = answer["body"].value("status", "");
  return status == "merged" || status == "fallback_original" || status == "failed";
}

class DevServiceTransform : public ::testing::Test {
 protected:
  // Runs before each test, so `session` is already signed in. A test that opens another
  // ServiceSession signs that one in itself.
  void SetUp() override {
    service.control("POST", "/__test/speed", Json{{"factor", 4}});
    session.sign_in("demo");
  }

  // Returns the job id that later status, merge and save calls use. A refused prepare is reported
  // with EXPECT, because ASSERT cannot be used in a function that returns a value; the test then
  // goes on, with "" as the id if the body has none.
  std::string prepare(const std::string& link, const std::string& platform) {
    const Json answer =
        session.request("POST", "/tfs/api/transform/prepare",
                        Json{{"videoUrl", link}, {"platform", platform}, {"prepareId", next_prepare_id()}});
    EXPECT_EQ(answer["status"], 200) << answer.dump();
    return answer["body"].value("jobId", "");
  }

  Json status(const std::string& id) { return session.request("GET", "/tfs/api/transform/jobs/" + id + "/status"); }

  // The counter supplies the last digit of a UUID: the first call ends in ...0001. This keeps the
  // 8-4-4-4-12 shape for nine calls per test; a tenth would add a thirteenth digit to the last
  // group.
  std::string next_prepare_id() { return "0b6f9a52-7c1e-4d2a-9f00-00000000000" + std::to_string(++prepares_); }

  // The order of these members matters: `session` is built from `service`, and destruction runs in
  // reverse, so the session goes first and the environment last.
  ScopedEnv env;
  DevServiceProcess service;
  ServiceSession session{service};
  int prepares_ = 0;
};

TEST_F(DevServiceTransform, PrepareAnswersWhenReadyAndItsStatusIsReadableMeanwhile) {
  const std::string prepare_id = "7d444840-9dc0-11d1-b245-5ffdce74fad2";
  ServiceSession watcher(service);  // a second client of the same account
  watcher.sign_in("demo");
  // launch::async forces a thread of its own. A deferred call would not send the request before
  // get(), and the poll below would never see "preparing". While it runs, only `watcher` talks to
  // the service from this thread.
  auto pending = std::async(std::launch::async, [&] {
    return session.request(
        "POST", "/tfs/api/transform/prepare",
        Json{{"videoUrl", "https://www.tiktok.com/@a/video/5"}, {"platform", "tiktok"}, {"prepareId", prepare_id}});
  });
  const Json seen =
      poll_until([&] { return watcher.request("GET", "/tfs/api/transform/jobs/" + prepare_id + "/status"); },
                 [](const Json& a) { return a["body"].value("status", "") == "preparing"; });
  EXPECT_EQ(seen["body"]["status"], "preparing");
  EXPECT_TRUE(seen["body"]["stage"] == "download" || seen["body"]["stage"] == "transcode");
  // The client's prepare id is all there is to ask by until the source is ready; the job id
  // appears under it only afterwards.
  EXPECT_FALSE(seen["body"].contains("jobId"));
  // A zero wait only looks: timeout means the prepare request is still unanswered although its
  // status could already be read.
  EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  // Joins the request's thread, so `session` can be used from here again.
  const Json answer = pending.get();
  ASSERT_EQ(answer["status"], 200);
  const std::string job_id = answer["body"]["jobId"];
  // Two ids now lead to the job: its own, which reports "idle" until a merge starts, and the
  // prepare id, which names the job id.
  EXPECT_NE(job_id, prepare_id);
  EXPECT_EQ(status(job_id)["body"]["status"], "idle");
  EXPECT_EQ(status(prepare_id)["body"]["jobId"], job_id);

  // A merged file asked for before any merge is refused with a sentence.
  const CommandResult early = session.save("/tfs/api/transform/jobs/" + job_id + "/merged", "r.mp4");
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.error, "Merge a reaction before saving.");
}

// One prepared job is merged twice, so this also shows that a finished merge does not block the
// next one.
TEST_F(DevServiceTransform, MergesComposeTheReactionInBothLayouts) {
  const std::string reaction = make_reaction_webm(160, 120);
  ASSERT_FALSE(reaction.empty());
  const std::string job_id = prepare("https://youtu.be/abcdef", "youtube");  // a 192x108 source
  struct Case {
    const char* layout;
    int width;
  };
  // Split sets the reaction beside the source at the source's height: 160x120 scaled to 108 high
  // is 160 * 108 / 120 = 144 wide, so 192 + 144 = 336. Pip lays it over the source and keeps 192.
  for (const Case c : {Case{"split", 192 + 144}, Case{"pip", 192}}) {
    // Read anew in each pass, since the previous merge has already taken its 5 credits.
    const int64_t balance = session.balance();
    const CommandResult merged = session.merge(job_id, c.layout, "Wait for it: 100% 'real'", reaction, "reaction.webm");
    ASSERT_TRUE(merged.ok) << merged.error;
    ASSERT_EQ(merged.value["status"], 200) << merged.value.dump();
    EXPECT_EQ(merged.value["body"]["creditsRemaining"], balance - 5);

    const Json done = poll_until([&] { return status(job_id); }, merge_done);
    ASSERT_EQ(done["body"]["status"], "merged") << c.layout;
    EXPECT_EQ(done["body"]["fallback"], false);
    const CommandResult saved = session.save("/tfs/api/transform/jobs/" + job_id + "/merged", done["body"]["filename"]);
    ASSERT_TRUE(saved.ok) << saved.error;
    const MediaFacts facts = probe_media(saved.value["path"].get<std::string>());
    EXPECT_TRUE(facts.readable);
    EXPECT_EQ(facts.width, c.width) << c.layout;
    EXPECT_EQ(facts.height, 108);
    // Checked again after the merge has ended: a successful one keeps its charge, unlike the
    // fallback.
    EXPECT_EQ(session.balance(), balance - 5);
  }

  // The service saw exactly the form the backend built.
  const Json logged = service.control("GET", "/__test/requests?path=/tfs/api/transform/merge").body["requests"];
  // Must stop the test here, as the next line indexes the second entry. Requests are listed in
  // loop order, so index 1 is the pip merge.
  ASSERT_EQ(logged.size(), 2u);
  const Json& form = logged[1]["form"];
  EXPECT_EQ(form["fields"]["jobId"], job_id);
  EXPECT_EQ(form["fields"]["layout"], "pip");
  EXPECT_EQ(form["fields"]["commentary"], "Wait for it: 100% 'real'");
  EXPECT_EQ(form["files"][0]["contentType"], "video/webm");
  EXPECT_EQ(form["files"][0]["size"], reaction.size());
}

TEST_F(DevServiceTransform, UnreadableReactionFallsBackToTheSourceAndIsRefunded) {
  const std::string job_id = prepare("https://www.tiktok.com/@a/video/77", "tiktok");
  const int64_t balance = session.balance();
  // These bytes are no video despite the .mp4 name. The merge request is still accepted with 200;
  // the trouble shows only in the job's status.
  const CommandResult merged = session.merge(job_id, "split", "", std::string(4096, 'x'), "reaction.mp4");
  ASSERT_TRUE(merged.ok) << merged.error;
  ASSERT_EQ(merged.value["status"], 200);

  const Json done = poll_until([&] { return status(job_id); }, merge_done);
  EXPECT_EQ(done["body"]["status"], "fallback_original");
  EXPECT_EQ(done["body"]["fallback"], true);
  EXPECT_FALSE(done["body"].value("downloadUrl", "").empty());
  const CommandResult saved = session.save("/tfs/api/transform/jobs/" + job_id + "/merged", done["body"]["filename"]);
  ASSERT_TRUE(saved.ok) << saved.error;
  const MediaFacts facts = probe_media(saved.value["path"].get<std::string>());
  EXPECT_EQ(facts.width, 180);  // the source alone
  // `balance` was read before the merge, so equality means that nothing stays charged after a
  // fallback.
  EXPECT_EQ(session.balance(), balance);
}

TEST_F(DevServiceTransform, MergeRefusesUnpreparedJobsAndSourcesThatFail) {
  const Json failed =
      session.request("POST", "/tfs/api/transform/prepare",
                      Json{{"videoUrl", "https://www.tiktok.com/@a/video/unavailable"}, {"platform", "tiktok"}});
  EXPECT_EQ(failed["status"], 422);
  EXPECT_FALSE(failed["body"].value("error", "").empty());

  // A YouTube link sent as "tiktok" is refused as a bad request, while the unavailable source
  // above gets 422.
  const Json mismatched = session.request("POST", "/tfs/api/transform/prepare",
                                          Json{{"videoUrl", "https://youtu.be/x"}, {"platform", "tiktok"}});
  EXPECT_EQ(mismatched["status"], 400);

  const CommandResult unknown = session.merge("tfs_not_a_job", "split", "", "bytes", "reaction.webm");
  // `ok` says that the command got an answer; the refusal itself is the HTTP status inside
  // `value`.
  ASSERT_TRUE(unknown.ok) << unknown.error;
  EXPECT_EQ(unknown.value["status"], 404);
}

}  // namespace
}  // namespace quarn::test
