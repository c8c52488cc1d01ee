/*
 * Tests how a recorded reaction is uploaded in pieces and then relayed to the service as one
 * multipart form. The fixture runs a loopback server that records each merge request and replies
 * with a configurable answer, so a test can check both what was sent and what the caller got back.
 * Uploads live as files in a runtime folder, and many tests look there to see whether a merge used
 * up the recording. A merge refused for its job id or for an unusable lock leaves the recording in
 * place, while one that fails on the network still consumes it.
 */
#include <gtest/gtest.h>

#include "commands/command_work.h"
#include "file_test_support.h"
#include "files/file_limits.h"
#include "files/upload_store.h"
#include "loopback_server.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

constexpr const char* kPrepareVideo = "Prepare a video before merging the reaction.";
constexpr const char* kRecordFirst = "Record a reaction before merging.";

struct Part {
  std::string name, filename, content_type, content;
};

// What the server received: the parts in the order they arrived, and the request headers.
struct MergeRequest {
  std::vector<Part> parts;
  httplib::Headers headers;
};

struct Answer {
  int status = 200;
  std::string content_type = "application/json";
  std::string body = R"({"ok":true,"job_id":"m1"})";
};

class MergeTest : public ::testing::Test {
 protected:
  ScopedEnv env;
  test::LoopbackServer server;
  ApiState state;
  // Filled by the server's handler before it answers, so a test may read it once merge has
  // returned.
  std::vector<MergeRequest> received;
  Answer answer;

  void SetUp() override {
    server.http().Post("/tfs/api/transform/merge",
                       [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
                         MergeRequest request{{}, req.headers};
                         read(
                             [&](const httplib::MultipartFormData& part) {
                               // Opens an entry for the new part. The content callback below
                               // appends to the last entry, because one part's bytes may arrive in
                               // several calls.
                               request.parts.push_back({part.name, part.filename, part.content_type, {}});
                               return true;
                             },
                             [&](const char* data, std::size_t size) {
                               request.parts.back().content.append(data, size);
                               return true;
                             });
                         received.push_back(std::move(request));
                         // Read when the request arrives, so a test can change answer between two
                         // merges.
                         res.status = answer.status;
                         res.set_content(answer.body, answer.content_type);
                       });
    server.start();
    // Comes after start, once the server is up and its origin can be handed to the state.
    test::connect(state, server.origin());
  }

  // Sends the bytes as a client would, in pieces of at most 32768: 100000 bytes become three full
  // pieces and one of 1696. An empty string sends no piece at all.
  std::string upload(const std::string& bytes) {
    std::string id = studio_upload_begin(state).value.get<std::string>();
    for (std::size_t at = 0; at < bytes.size(); at += 32768) {
      const auto piece = std::string_view(bytes).substr(at, 32768);
      const auto result =
          studio_upload_chunk(state, id, std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
      EXPECT_TRUE(result.ok) << result.error;
    }
    return id;
  }

  // The defaults form a valid request, so a test names only the argument it is about. A successful
  // merge uses up its upload, so each one needs a fresh id.
  CommandResult merge(const std::string& upload_id, const std::string& job_id = "job-1",
                      const std::string& layout = "split", const std::string& commentary = "",
                      const std::string& webcam_name = "reaction.webm") {
    return studio_merge(state, job_id, layout, commentary, upload_id, webcam_name);
  }

  // Looks in the latest request only, so at least one must have arrived. Throws when the part is
  // missing, which fails the test.
  const Part& part(const std::string& name) {
    for (const auto& p : received.back().parts) {
      if (p.name == name) return p;
    }
    throw std::runtime_error("no part " + name);
  }

  fs::path upload_folder() const { return env.runtime / "zolt-quarn-desktop"; }
};

TEST_F(MergeTest, SendsTheFormInOrderAndTakesTheUpload) {
  std::string recording;
  for (int i = 0; i < 100000; ++i) recording += test::pattern_byte(static_cast<std::uint64_t>(i));
  const std::string id = upload(recording);
  const auto result = merge(id, " job 7 ", "pip", "  Nice one", "me.webm");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value.dump(), R"({"status":200,"body":{"ok":true,"job_id":"m1"}})");

  ASSERT_EQ(received.size(), 1u);
  const auto& parts = received[0].parts;
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].name, "jobId");
  // The blanks around the job id are sent unchanged, as are those that lead the commentary.
  EXPECT_EQ(parts[0].content, " job 7 ");
  EXPECT_EQ(parts[1].name, "layout");
  EXPECT_EQ(parts[1].content, "pip");
  EXPECT_EQ(parts[2].name, "commentary");
  EXPECT_EQ(parts[2].content, "  Nice one");
  EXPECT_EQ(parts[3].name, "webcam");
  // The name sent is fixed; of the caller's "me.webm" only the extension has a say.
  EXPECT_EQ(parts[3].filename, "reaction.webm");
  EXPECT_EQ(parts[3].content_type, "video/webm");
  EXPECT_EQ(parts[3].content, recording);
  // Without a filename these three are plain form fields, not file uploads.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(parts[i].filename.empty()) << parts[i].name;

  const auto& headers = received[0].headers;
  EXPECT_EQ(headers.find("Origin")->second, server.origin());
  EXPECT_EQ(headers.find("Referer")->second, server.origin() + "/");
  EXPECT_EQ(headers.find("Accept")->second, "application/json");

  EXPECT_TRUE(test::files_in(upload_folder()).empty());
  EXPECT_EQ(merge(id).error, kRecordFirst);  // merged once only
}

TEST_F(MergeTest, LayoutAndFilePartFollowTheArguments) {
  struct Case {
    std::string layout, webcam_name, sent_layout, filename, content_type;
  };
  // Only the exact text "pip" keeps that layout, and anything else becomes "split". The file
  // counts as MP4 only if its name ends in ".mp4" in any letter case, so "mp4" without the dot and
  // "clip.mp4.txt" both fall back to WebM.
  const std::vector<Case> cases = {
      {"pip", "clip.mp4", "pip", "reaction.mp4", "video/mp4"},
      {"PIP", "CLIP.MP4", "split", "reaction.mp4", "video/mp4"},
      {"side", "x.Mp4", "split", "reaction.mp4", "video/mp4"},
      {"split", "x.webm", "split", "reaction.webm", "video/webm"},
      {"", "mp4", "split", "reaction.webm", "video/webm"},
      {" pip", "", "split", "reaction.webm", "video/webm"},
      {"pip", "clip.mp4.txt", "pip", "reaction.webm", "video/webm"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(merge(upload("r"), "job", c.layout, "", c.webcam_name).ok);
    EXPECT_EQ(part("layout").content, c.sent_layout) << c.layout;
    EXPECT_EQ(part("webcam").filename, c.filename) << c.webcam_name;
    EXPECT_EQ(part("webcam").content_type, c.content_type) << c.webcam_name;
  }
}

TEST_F(MergeTest, CommentaryIsCutAt500Characters) {
  std::string accented;
  // Each character here takes two bytes, so the 600 make 1200 bytes and the cut at 500 characters
  // leaves 1000. A cut counted in bytes would leave only 250 characters.
  for (int i = 0; i < 600; ++i) accented += "\xC3\xA9";
  ASSERT_TRUE(merge(upload("r"), "job", "split", accented).ok);
  EXPECT_EQ(part("commentary").content, accented.substr(0, 1000));

  ASSERT_TRUE(merge(upload("r"), "job", "split", std::string(500, 'a')).ok);
  EXPECT_EQ(part("commentary").content, std::string(500, 'a'));
  ASSERT_TRUE(merge(upload("r"), "job", "split", "").ok);
  // An empty commentary is still sent as a part; part() would throw if it were left out.
  EXPECT_EQ(part("commentary").content, "");
}

// Each sign takes three bytes, so 27 of them make 81 bytes: over a limit of 80 bytes, though far
// below 80 characters.
std::string euros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xE2\x82\xAC";
  return text;
}

TEST_F(MergeTest, BadJobIdLeavesTheUploadInPlace) {
  const std::string id = upload("reaction");
  // Blank ids are refused too, including one made of a wide Unicode space and a tab. The last two
  // are each one byte over the limit.
  for (const std::string& job :
       {std::string(), std::string("   "), std::string("\xE3\x80\x80\t"), std::string(81, 'j'), euros(27)}) {
    EXPECT_EQ(merge(id, job).error, kPrepareVideo) << job;
  }
  EXPECT_TRUE(received.empty());
  // The same upload id still works after five refusals, which shows that the job id is checked
  // before the recording is taken. Exactly 80 bytes are accepted.
  ASSERT_TRUE(merge(id, std::string(80, 'j')).ok);
  EXPECT_EQ(part("jobId").content, std::string(80, 'j'));
  EXPECT_EQ(part("webcam").content, "reaction");
}

TEST_F(MergeTest, MissingOrEmptyRecording) {
  EXPECT_EQ(merge("up-never-issued").error, kRecordFirst);
  const std::string empty = studio_upload_begin(state).value.get<std::string>();
  // An upload that was begun but got no piece counts as no recording, and its file is removed all
  // the same.
  EXPECT_EQ(merge(empty).error, kRecordFirst);
  EXPECT_TRUE(test::files_in(upload_folder()).empty());

  // A recording grown past the limit behind the store's back is refused and still removed.
  const std::string grown = upload("r");
  // The upload id is also the file's name. Resizing sets the length to one byte over the limit
  // without sending that much through the store.
  fs::resize_file(upload_folder() / grown, kMaxReactionBytes + 1);
  EXPECT_EQ(merge(grown).error, "That recording is too large. Record a shorter reaction.");
  EXPECT_TRUE(test::files_in(upload_folder()).empty());

  const std::string vanished = upload("r");
  // The store still knows this id but its file is gone, so the sentence differs from that for an
  // unknown id.
  fs::remove(upload_folder() / vanished);
  EXPECT_EQ(merge(vanished).error, "Could not read the reaction.");
  EXPECT_TRUE(received.empty());
}

TEST_F(MergeTest, AnswerBodyRule) {
  struct Case {
    Answer answer;
    std::string response;
  };
  // A body that parses as JSON is passed on as JSON whatever the status, and anything else, empty
  // text included, goes under "raw". In the last case the charset makes the single byte E9 come
  // back as the UTF-8 pair C3 A9.
  const std::vector<Case> cases = {
      {{402, "application/json", R"({"ok":false,"error":"No credits."})"},
       R"({"status":402,"body":{"ok":false,"error":"No credits."}})"},
      {{500, "text/html", "<html>down</html>"}, R"({"status":500,"body":{"raw":"<html>down</html>"}})"},
      {{200, "application/json", ""}, R"({"status":200,"body":{"raw":""}})"},
      {{200, "application/json", " \n"}, R"({"status":200,"body":{"raw":" \n"}})"},
      {{200, "application/json", "[1,\"two\"]"}, R"({"status":200,"body":[1,"two"]})"},
      {{200, "application/json", "null"}, R"({"status":200,"body":null})"},
      {{200, "application/json; charset=iso-8859-1", "\"caf\xE9\""}, "{\"status\":200,\"body\":\"caf\xC3\xA9\"}"},
  };
  for (const auto& c : cases) {
    answer = c.answer;
    const auto result = merge(upload("r"));
    // The call counts as a success even for 402 and 500, because the service did answer; its
    // status travels inside the value.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value.dump(), c.response);
  }
}

TEST_F(MergeTest, NetworkFailureStillConsumesTheUpload) {
  const std::string id = upload("reaction");
  state.service_origin = "http://127.0.0.1:" + std::to_string(test::unused_port());
  EXPECT_EQ(merge(id).error, "Could not reach ZOLT Quarn. Check your connection and retry.");
  EXPECT_TRUE(test::files_in(upload_folder()).empty());
  // With the service reachable again, the next refusal can only come from the upload being gone.
  state.service_origin = server.origin();
  EXPECT_EQ(merge(id).error, kRecordFirst);
}

TEST_F(MergeTest, UnusableStoreLockKeepsTheUpload) {
  const std::string id = upload("reaction");
  try {
    // An exception thrown while the store is held leaves its lock unusable for later calls.
    // Throwing an int lets the catch below take just this one.
    state.uploads.with([](UploadStore&) { throw 1; });
  } catch (int) {
  }
  EXPECT_EQ(merge(id).error, "The session lock failed. Retry.");
  EXPECT_EQ(test::files_in(upload_folder()).size(), 1u);
}

}  // namespace
}  // namespace quarn
