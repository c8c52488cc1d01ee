// Download jobs through the backend: each kind to a saved MP4 that ffprobe accepts, refusals of
// files asked for too early, and the credits a job reserves, commits or refunds.
#include <gtest/gtest.h>

#include "scoped_env.h"
#include "service_session.h"

namespace quarn::test {
namespace {

// Follows download jobs to their end and checks the saved file, the refusals and the balance.
// Speed jobs hold their status under body.job and archive jobs directly in the body, so each kind
// has its own predicate for poll_until. Both predicates also accept the failure status: a failed
// job then ends the wait at once and the test's own status check reports it. A missing status
// reads as empty and keeps the polling going. Files are fetched with session.save only after that,
// except where an early or failed save is the point.
bool job_ready(const Json& answer) {
  const std::string status = answer["body"]["job"].value("status", "");
  return status == "ready" || status == "failed";
}

bool archive_done(const Json& answer) {
  const std::string status = answer["body"].value("status", "");
  return status == "finished" || status == "error";
}

class DevServiceJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    service.control("POST", "/__test/speed", Json{{"factor", 10}});
    session.sign_in("demo");
  }

  // Declared first, so it is in place before the service and the session are built and goes away
  // after them. The tests look for saved files in its downloads folder.
  ScopedEnv env;
  DevServiceProcess service;
  ServiceSession session{service};
};

TEST_F(DevServiceJobs, TikTokJobsAtBothSpeedsSaveRealVideos) {
  struct Case {
    double speed;
    double longest_seconds;
  };
  // The two bounds belong together: a clip just under 3.2 seconds lasts under 2.67 at speed 1.2,
  // which fits below 2.7. A 3 second clip that was not sped up would pass the first case and fail
  // the second.
  for (const Case c : {Case{1.0, 3.2}, Case{1.2, 2.7}}) {
    const int64_t balance = session.balance();
    const Json started = session.request("POST", "/api/download/speed",
                                         Json{{"url", "https://www.tiktok.com/@cook/video/7301"}, {"speed", c.speed}});
    ASSERT_EQ(started["status"], 200);
    const Json& job = started["body"]["job"];
    EXPECT_EQ(job["creditsRemaining"], balance - 5);
    // The path stays null until the job is ready, so it must be read from the polled answer and
    // not from this one.
    EXPECT_TRUE(job["downloadPath"].is_null());

    const std::string id = job["id"];
    const Json done = poll_until([&] { return session.request("GET", "/api/download/speed/" + id); }, job_ready);
    ASSERT_EQ(done["body"]["job"]["status"], "ready");
    const CommandResult saved = session.save(done["body"]["job"]["downloadPath"], done["body"]["job"]["filename"]);
    // Stops here on a failed save, since the path below exists only in a successful result.
    ASSERT_TRUE(saved.ok) << saved.error;
    const MediaFacts facts = probe_media(saved.value["path"].get<std::string>());
    EXPECT_TRUE(facts.readable);
    EXPECT_EQ(facts.width, 180);
    EXPECT_EQ(facts.height, 320);
    EXPECT_TRUE(facts.has_audio);
    EXPECT_LT(facts.seconds, c.longest_seconds) << c.speed;
    // Still 5 below the start once the job is done: finishing must not charge a second time.
    EXPECT_EQ(session.balance(), balance - 5);
  }
}

TEST_F(DevServiceJobs, ArchiveJobNeedsAcceptedTermsAndSavesTheChosenQuality) {
  const Json body{{"url", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"}, {"option", "modified"}, {"quality", "720"}};
  // Sent without the header. The same body is accepted below with X-Accepted-Terms, so the header
  // alone decides between 400 and 200.
  const Json refused = session.request("POST", "/api/archive/download", body);
  EXPECT_EQ(refused["status"], 400);
  EXPECT_EQ(refused["body"]["error"], "Accept the legal notice before downloading.");

  const Json started = session.request("POST", "/api/archive/download", body, Json{{"X-Accepted-Terms", "true"}});
  ASSERT_EQ(started["status"], 200);
  const std::string id = started["body"]["job_id"];

  // Asked for too early, the result is a JSON refusal whose sentence the saver passes on.
  const CommandResult early = session.save("/api/archive/result/" + id, "early.mp4");
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.error, "The file is not ready yet. Retry in a moment.");

  // Starts below zero so that a first progress of 0 passes; polls that see the same value twice
  // pass as well.
  int last_progress = -1;
  const Json done = poll_until([&] { return session.request("GET", "/api/archive/status/" + id); },
                               [&](const Json& answer) {
                                 const int progress = answer["body"].value("progress", 0);
                                 // A drop in progress is recorded as a failure, but the polling
                                 // goes on, so the checks after the job still run.
                                 EXPECT_GE(progress, last_progress);
                                 last_progress = progress;
                                 return archive_done(answer);
                               });
  ASSERT_EQ(done["body"]["status"], "finished");
  EXPECT_EQ(done["body"]["progress"], 100);
  EXPECT_EQ(done["body"]["filename"], "youtube-dQw4w9WgXcQ-720p-modified.mp4");
  const CommandResult saved = session.save("/api/archive/result/" + id, done["body"]["filename"]);
  ASSERT_TRUE(saved.ok) << saved.error;
  // The file must lie directly in the downloads folder, not in a subfolder of it.
  EXPECT_EQ(std::filesystem::path(saved.value["path"].get<std::string>()).parent_path(), env.downloads());
  const MediaFacts facts = probe_media(saved.value["path"].get<std::string>());
  EXPECT_TRUE(facts.readable);
  // The service's clip for quality 720 is 72 pixels high, a tenth of the number asked for.
  EXPECT_EQ(facts.height, 72);
}

TEST_F(DevServiceJobs, FailedJobsAreRefundedAndHaveNoFile) {
  const int64_t balance = session.balance();
  const Json started =
      session.request("POST", "/api/archive/download",
                      Json{{"url", "https://youtu.be/unavailable1"}, {"option", "original"}, {"quality", "1080"}},
                      Json{{"X-Accepted-Terms", "true"}});
  const std::string id = started["body"]["job_id"];
  const Json done = poll_until([&] { return session.request("GET", "/api/archive/status/" + id); }, archive_done);
  EXPECT_EQ(done["body"]["status"], "error");
  EXPECT_FALSE(done["body"].value("error", "").empty());
  // Compared with the balance from before the job, so the reserved credits must be back in full;
  // the newest history entry names the refund.
  EXPECT_EQ(session.balance(), balance);
  EXPECT_EQ(session.request("GET", "/api/credits")["body"]["history"][0]["reason"], "DOWNLOAD_VIDEO_REFUND");
  const CommandResult saved = session.save("/api/archive/result/" + id, "x.mp4");
  EXPECT_FALSE(saved.ok);
  // A refused save must leave nothing behind, not even an empty or partial file.
  EXPECT_TRUE(files_in(env.downloads()).empty());
}

TEST_F(DevServiceJobs, UnverifiedAccountsAndLowBalancesAreRefused) {
  const Json body{{"url", "https://www.tiktok.com/@a/video/1"}, {"speed", 1}};
  // A balance of 3 is below the price of 5 for a speed job. The refusal must leave those 3 credits
  // alone and not take what is there.
  service.control("POST", "/__test/accounts/demo", Json{{"balance", 3}});
  const Json poor = session.request("POST", "/api/download/speed", body);
  EXPECT_EQ(poor["status"], 402);
  EXPECT_FALSE(poor["body"].value("error", "").empty());
  EXPECT_EQ(session.balance(), 3);

  // The balance is raised along with clearing the flag, so lack of credits cannot be the reason
  // for this refusal: 403 comes from the account and 402 from the balance.
  service.control("POST", "/__test/accounts/demo", Json{{"balance", 100}, {"verified", false}});
  const Json unverified = session.request("POST", "/api/download/speed", body);
  EXPECT_EQ(unverified["status"], 403);
  EXPECT_EQ(session.request("GET", "/api/credits")["body"]["accountVerified"], false);
  EXPECT_EQ(session.balance(), 100);

  ServiceSession newbie(service);
  // No control call prepares this account; it is refused as it comes, and for a search as well as
  // for downloads.
  newbie.sign_in("newbie");
  EXPECT_EQ(newbie.request("POST", "/api/v1/discovery/search", Json{{"query", "cooking"}})["status"], 403);
}

}  // namespace
}  // namespace quarn::test
