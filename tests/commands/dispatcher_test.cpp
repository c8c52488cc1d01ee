// Commands by name with arguments exactly as the page sends them: what does not fit is described
// in one sentence and nothing runs.
#include <gtest/gtest.h>

#include "commands/backend.h"
#include "loopback_server.h"

namespace quarn {
namespace {

// Gives each test a fresh loopback server that answers GET /json with an empty object, and a
// Backend aimed at it. The server's list of requests shows whether a command really went out.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.http().Get(
        "/json", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    server_.start();
    // Built last because it needs the origin of the started server.
    backend_ = std::make_unique<Backend>(server_.origin());
  }
  quarn::test::LoopbackServer server_;
  // Declared after server_, so it is destroyed first, while the server it talks to still exists.
  std::unique_ptr<Backend> backend_;
};

// One row per misfit: arguments that are no object, a required key absent or null, a value of the
// wrong type, a number out of range, and an unknown command.
TEST_F(DispatcherTest, ArgumentsThatDoNotFitAreDescribed) {
  const Json get = {{"method", "GET"}, {"path", "/json"}};
  // Copies the fitting arguments and sets one key, so a row has a single fault: with("timeoutMs",
  // -1) keeps method GET and path /json, and only the timeout can be what is described. A null set
  // this way on a required key must read as absent.
  const auto with = [&](const char* key, Json value) {
    Json args = get;
    args[key] = std::move(value);
    return args;
  };
  // Inner braces become JSON by shape: a list of string-keyed pairs is an object, while {"a", "b"}
  // and {1, 256} are arrays. The chunk rows try each way out of a byte: 256 is too high, -1 too
  // low, 0.5 not whole, and "AQID" is text instead of an array.
  const struct {
    const char* command;
    Json args;
    const char* description;
  } cases[] = {
      {"http_json", Json::array({"GET", "/json"}), "The command http_json takes its arguments as an object."},
      {"http_json", "GET /json", "The command http_json takes its arguments as an object."},
      {"http_json", {{"path", "/json"}}, "The command http_json needs the argument method."},
      {"http_json", with("method", nullptr), "The command http_json needs the argument method."},
      {"http_json", with("method", 1), "The argument method of http_json must be text."},
      {"http_json", {{"method", "GET"}}, "The command http_json needs the argument path."},
      {"http_json", with("path", Json::array({"/json"})), "The argument path of http_json must be text."},
      {"http_json", with("headers", Json::array()),
       "The argument headers of http_json must be an object whose values are all text."},
      {"http_json", with("headers", {{"X-Count", 3}}),
       "The argument headers of http_json must be an object whose values are all text."},
      {"http_json", with("headers", "X-A: b"),
       "The argument headers of http_json must be an object whose values are all text."},
      {"http_json", with("timeoutMs", -1), "The argument timeoutMs of http_json must be a whole number, zero or more."},
      {"http_json", with("timeoutMs", 1.5),
       "The argument timeoutMs of http_json must be a whole number, zero or more."},
      {"http_json", with("timeoutMs", "1000"),
       "The argument timeoutMs of http_json must be a whole number, zero or more."},
      {"http_json", with("timeoutMs", true),
       "The argument timeoutMs of http_json must be a whole number, zero or more."},
      {"save_download", {{"path", "/json"}}, "The command save_download needs the argument filename."},
      {"save_download", {{"path", "/json"}, {"filename", 7}}, "The argument filename of save_download must be text."},
      {"save_text_file", {{"filename", "a.csv"}}, "The command save_text_file needs the argument text."},
      // One spelling for the file name across the commands, as save_download has it.
      {"save_text_file",
       {{"fileName", "a.csv"}, {"text", ""}},
       "The command save_text_file needs the argument filename."},
      {"save_text_file", {{"filename", 1}, {"text", ""}}, "The argument filename of save_text_file must be text."},
      {"save_text_file",
       {{"filename", "a.csv"}, {"text", {"a", "b"}}},
       "The argument text of save_text_file must be text."},
      {"studio_upload_chunk", {{"chunk", {1}}}, "The command studio_upload_chunk needs the argument id."},
      {"studio_upload_chunk", {{"id", "up-1"}}, "The command studio_upload_chunk needs the argument chunk."},
      {"studio_upload_chunk",
       {{"id", "up-1"}, {"chunk", "AQID"}},
       "The argument chunk of studio_upload_chunk must be an array of whole numbers from 0 to 255."},
      {"studio_upload_chunk",
       {{"id", "up-1"}, {"chunk", {1, 256}}},
       "The argument chunk of studio_upload_chunk must be an array of whole numbers from 0 to 255."},
      {"studio_upload_chunk",
       {{"id", "up-1"}, {"chunk", {-1}}},
       "The argument chunk of studio_upload_chunk must be an array of whole numbers from 0 to 255."},
      {"studio_upload_chunk",
       {{"id", "up-1"}, {"chunk", {0.5}}},
       "The argument chunk of studio_upload_chunk must be an array of whole numbers from 0 to 255."},
      {"studio_merge",
       {{"jobId", "j"}, {"layout", "pip"}, {"commentary", ""}, {"uploadId", "u"}},
       "The command studio_merge needs the argument webcamName."},
      {"studio_merge",
       {{"jobId", "j"}, {"layout", nullptr}, {"commentary", ""}, {"uploadId", "u"}, {"webcamName", "a.mp4"}},
       "The command studio_merge needs the argument layout."},
      {"logout", Json::array(), "The command logout takes its arguments as an object."},
      {"delete_everything", Json::object(), "There is no command named delete_everything."},
  };
  for (const auto& c : cases) {
    const CommandResult result = backend_->call(c.command, c.args);
    // The command and its arguments go into the message, since the loop would otherwise not tell
    // which row failed.
    EXPECT_FALSE(result.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(result.error, c.description) << c.command << " " << c.args.dump();
  }
  // Checked after all rows: even the http_json calls whose path the server knows must be refused
  // before a request is sent.
  EXPECT_TRUE(server_.requests().empty());
}

// Null counts the same as absent for optional arguments. 5000.0 passes as a timeout because its
// value is whole, though 1.5 is refused above, and a key the command does not know is ignored.
TEST_F(DispatcherTest, OptionalArgumentsMayBeNullOrAbsent) {
  const Json variants[] = {
      {{"method", "GET"}, {"path", "/json"}},
      {{"method", "GET"}, {"path", "/json"}, {"body", nullptr}, {"headers", nullptr}, {"timeoutMs", nullptr}},
      {{"method", "GET"}, {"path", "/json"}, {"timeoutMs", 5000.0}, {"unknownKey", 1}},
  };
  for (const auto& args : variants) {
    const CommandResult result = backend_->call("http_json", args);
    EXPECT_TRUE(result.ok) << args.dump() << " " << result.error;
  }
  // Three variants, three requests: each accepted call reached the server exactly once, so success
  // was not reported without the work.
  EXPECT_EQ(server_.requests().size(), 3u);
}

// Besides an array of numbers, the chunk may be a JSON binary value; the same argument must accept
// both forms.
TEST_F(DispatcherTest, ChunkMayArriveAsBinary) {
  // An empty piece succeeds for any id without touching the store, so this shows the decoding.
  const CommandResult result = backend_->call("studio_upload_chunk", {{"id", "up-none"}, {"chunk", Json::binary({})}});
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.value.is_null());
  // 262145 bytes is 256 KiB (262144) plus one. The answer must name the size, although no upload
  // called up-none was started here, so the size is judged ahead of the id.
  const CommandResult big = backend_->call(
      "studio_upload_chunk", {{"id", "up-none"}, {"chunk", Json::binary(std::vector<std::uint8_t>(262145))}});
  EXPECT_EQ(big.error, "That upload chunk is too large.");
}

// Logout must call back within dispatch itself, not later from another thread. The callback holds
// `answered` by reference, which is sound only because it runs while this test's frame is alive.
TEST_F(DispatcherTest, LogoutAnswersBeforeDispatchReturns) {
  bool answered = false;
  backend_->dispatch("logout", Json::object(), [&](const CommandResult& result) {
    answered = true;
    EXPECT_TRUE(result.ok);
  });
  // Read at once with no waiting, so an answer that came after dispatch returned would fail here.
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace quarn
