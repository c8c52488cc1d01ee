// quarn-call runs commands line by line through one backend session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "loopback_server.h"
#include "service/json.h"

namespace quarn {
namespace {

// Feeds a batch of command lines to the tool through a shell and hands back its parsed JSON
// answers in printed order. The test below points it at a loopback server that sets a cookie at
// login and echoes the Cookie header of a later request, which shows whether both lines shared a
// session.
std::vector<Json> run_quarn_call(const std::string& origin, const std::string& input) {
  // Under TMPDIR, like every other test file, rather than a fixed /tmp.
  std::string input_path = (std::filesystem::temp_directory_path() / "quarn-call-input-XXXXXX").string();
  // Replaces the X's in place, so from here on the string names the file that was really created.
  const int fd = ::mkstemp(input_path.data());
  ::close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it.
  std::ofstream(input_path) << input;
  const std::string command = std::string(QUARN_CALL_PATH) + " --origin " + origin + " < '" + input_path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<Json> answers;
  char line[65536];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) answers.push_back(Json::parse(line));
  if (pipe != nullptr) ::pclose(pipe);
  ::unlink(input_path.c_str());
  return answers;
}

TEST(QuarnCall, AnswersEachLineInOneSession) {
  quarn::test::LoopbackServer server;
  server.http().Post("/api/auth/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=tool; Path=/");
    res.set_content(R"({"user":{"id":7}})", "application/json");
  });
  server.http().Get("/api/auth/me", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(Json{{"cookie", req.get_header_value("Cookie")}}.dump(), "application/json");
  });
  server.start();

  // Five lines go in and four answers come out: the empty second line gets none.
  const auto answers = run_quarn_call(
      server.origin(), R"({"command":"http_json","args":{"method":"POST","path":"/api/auth/login","body":{}}})"
                       "\n\n"
                       R"({"command":"http_json","args":{"method":"GET","path":"/api/auth/me"}})"
                       "\n"
                       R"({"command":"http_json","args":{"method":"GET","path":"../etc"}})"
                       "\n"
                       "[1,2]\n");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].dump(), R"({"ok":true,"value":{"status":200,"body":{"user":{"id":7}}}})");
  EXPECT_EQ(answers[1]["value"]["body"]["cookie"], "sid=tool");
  EXPECT_EQ(answers[2].dump(), R"({"ok":false,"error":"That request path is not allowed."})");
  // Valid JSON, but not an object: the line is still answered, and only its wording is left open.
  EXPECT_EQ(answers[3]["ok"], false);
  EXPECT_TRUE(answers[3].contains("error"));
}

}  // namespace
}  // namespace quarn
