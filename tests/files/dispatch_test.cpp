// The file commands reached the way the page reaches them: by name, with JSON arguments.
#include <gtest/gtest.h>

#include "commands/backend.h"
#include "files/upload_store.h"
#include "loopback_server.h"
#include "scoped_env.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// Drives a Backend by command name against a loopback server, following recordings from their
// first chunk to a merge or a logout. The fixture's start() must come before its begin, chunk and
// merge helpers, because the backend does not exist until then. The id returned by begin ties the
// later calls to one upload.
Json byte_array(const std::string& bytes) {
  Json array = Json::array();
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 becomes 233, not -23.
  for (const char c : bytes) array.push_back(static_cast<unsigned char>(c));
  return array;
}

class DispatchTest : public ::testing::Test {
 protected:
  test::ScopedEnv env;
  test::LoopbackServer server;
  std::unique_ptr<Backend> backend;

  void start() {
    server.start();
    // Built after the server has started, since the backend takes its origin at construction.
    backend = std::make_unique<Backend>(server.origin());
  }
  std::string begin() { return backend->call("studio_upload_begin", Json::object()).value.get<std::string>(); }
  CommandResult chunk(const std::string& id, const std::string& bytes) {
    return backend->call("studio_upload_chunk", {{"id", id}, {"chunk", byte_array(bytes)}});
  }
  CommandResult merge(const std::string& id) {
    return backend->call(
        "studio_merge",
        {{"jobId", "job-1"}, {"layout", "pip"}, {"commentary", "wow"}, {"uploadId", id}, {"webcamName", "take.webm"}});
  }
};

TEST_F(DispatchTest, LogoutDiscardsOpenUploads) {
  start();
  const std::string first = begin();
  const std::string second = begin();
  ASSERT_TRUE(chunk(first, "abc").ok);
  // The second upload has received no chunk, so a count of two shows that begin alone creates a
  // file.
  ASSERT_EQ(test::files_in(upload_folder()).size(), 2u);

  ASSERT_TRUE(backend->call("logout", Json::object()).ok);
  EXPECT_TRUE(test::files_in(upload_folder()).empty());
  EXPECT_EQ(chunk(second, "x").error, "That recording expired. Record the reaction again.");
  EXPECT_EQ(merge(first).error, "Record a reaction before merging.");
  // Neither the logout nor the refused merge got as far as the server.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DispatchTest, ReactionAndDownloadRoundTrip) {
  std::string received;
  server.http().Post("/tfs/api/transform/merge", [&](const httplib::Request& req, httplib::Response& res) {
    // Written while merge() waits for the reply, so the test reads it only after the call returns.
    received = req.get_file_value("webcam").content;
    res.set_content(R"({"ok":true})", "application/json");
  });
  server.http().Get("/api/archive/result/7", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("merged video", "video/mp4");
  });
  start();
  const std::string id = begin();
  // Two chunks of unequal size must arrive joined in order, as 40004 bytes.
  ASSERT_TRUE(chunk(id, std::string(40000, 'a')).ok);
  ASSERT_TRUE(chunk(id, "tail").ok);
  const auto merged = merge(id);
  ASSERT_TRUE(merged.ok) << merged.error;
  // Comparing the dumped text also pins the key order, status before body.
  EXPECT_EQ(merged.value.dump(), R"({"status":200,"body":{"ok":true}})");
  EXPECT_EQ(received, std::string(40000, 'a') + "tail");

  const auto saved = backend->call("save_download", {{"path", "/api/archive/result/7"}, {"filename", "merged.mp4"}});
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(test::read_file(saved.value["path"].get<std::string>()), "merged video");
}

}  // namespace
}  // namespace quarn
