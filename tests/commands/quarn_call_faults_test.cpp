// Faults injected by a loopback server, seen through quarn-call: each case shows the sound answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "gzip_bomb.h"
#include "raw_http_server.h"
#include "reply_envelope.h"
#include "service/http_client.h"
#include "service/json.h"
#include "test_files.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIncomplete = "ZOLT Quarn could not complete that request. Retry.";
constexpr const char* kUnreachable = "Could not reach ZOLT Quarn. Check your connection and retry.";

std::string line(const std::string& command, const Json& args) {
  return Json{{"command", command}, {"args", args}}.dump() + "\n";
}
std::string get(const std::string& path) { return line("http_json", {{"method", "GET"}, {"path", path}}); }
std::string save(const std::string& path) { return line("save_download", {{"path", path}, {"filename", "clip.mp4"}}); }

// One quarn-call run in a home of its own. Its standard input is the input file opened for reading
// and writing, so that a write to descriptor 0 would show up in that file.
struct ToolRun {
  fs::path home;
  std::vector<std::string> answers;  // each line as printed
  std::string input_after;           // the input file once the run is over

  fs::path downloads() const { return home / "Downloads"; }
  std::vector<std::string> downloaded() const {
    std::vector<std::string> names;
    if (fs::exists(downloads())) {
      for (const auto& entry : fs::directory_iterator(downloads())) names.push_back(entry.path().filename());
    }
    return names;
  }
};

ToolRun run_quarn_call(const std::string& origin, const std::string& input, const std::string& limits = "") {
  ToolRun run;
  run.home = test::make_temp_folder("quarn-call-home");
  const fs::path input_path = run.home / "input";
  test::write_file(input_path, input);
  const std::string command = limits + "HOME=" + run.home.string() + " XDG_CONFIG_HOME=" + run.home.string() + " " +
                              QUARN_CALL_PATH + " --origin " + origin + " 0<>" + input_path.string() + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[65536];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    run.answers.emplace_back(buffer, std::strlen(buffer) - 1);
  }
  if (pipe != nullptr) ::pclose(pipe);
  run.input_after = test::read_file(input_path);
  fs::remove(input_path);
  return run;
}

std::string answer_with(const std::string& status_line, const std::string& body,
                        const std::string& headers = "Content-Type: application/json\r\n") {
  return status_line + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct FaultCase {
  const char* name;
  std::string input;
  std::vector<std::string> answers;  // each answer line as printed
};

// The test's name already says which case it is; the raw bytes would only clutter the listing.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

// The service's side of every case. "/start" is dropped unanswered on a connection that answered
// before: a request libcurl sent again would show as a second arrival.
std::optional<std::string> faulty_service(const test::RawRequest& request) {
  static const std::string film(64 << 10, 'F');  // what must never reach descriptor 0
  const std::string& path = request.target;
  if (path == "/lower") return answer_with("http/1.1 200 OK", R"({"lower":true})");
  if (path == "/blanks") return answer_with("HTTP/1.1  200 OK", R"({"blanks":true})");
  if (path == "/switch") return answer_with("HTTP/1.1 101 OK", film, "Content-Type: video/mp4\r\n");
  if (path == "/interim") return "HTTP/1.1 100 Continue\r\n\r\n" + answer_with("HTTP/1.1 201 Created", "{}");
  if (path == "/start") return std::nullopt;
  if (path == "/bomb") {
    static const std::string bomb = test::gzip_of_zeros(std::uint64_t{1} << 30);
    return answer_with("HTTP/1.1 200 OK", bomb, "Content-Type: application/json\r\nContent-Encoding: gzip\r\n");
  }
  if (path == "/over") return answer_with("HTTP/1.1 200 OK", std::string(kMaxBufferedBodyBytes + 1, ' '), "");
  if (path == "/broken") {
    return "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 9000\r\nConnection: close\r\n\r\n" +
           film.substr(0, 10);
  }
  return answer_with("HTTP/1.1 200 OK", Json{{"target", path}}.dump());
}

std::string error(const char* sentence) { return test::failure(sentence).dump(); }

const std::vector<FaultCase> kFaultCases = {
    {"StatusLineAsLibcurlReadsIt",
     get("/lower") + get("/blanks") + get("/interim"),
     {R"({"ok":true,"value":{"status":200,"body":{"lower":true}}})",
      R"({"ok":true,"value":{"status":200,"body":{"blanks":true}}})",
      R"({"ok":true,"value":{"status":201,"body":{}}})"}},
    {"BodyAfterA101AnswerGoesNowhere", get("/switch") + save("/switch"), {error(kIncomplete), error(kIncomplete)}},
    {"RequestNeverSentTwice",  // the first connection answers, then drops the next request
     get("/kept") + line("http_json", {{"method", "POST"}, {"path", "/start"}, {"body", Json::object()}}),
     {R"({"ok":true,"value":{"status":200,"body":{"target":"/kept"}}})", error(kUnreachable)}},
    {"RelayedAnswerCutAt64MiB", get("/bomb") + get("/over"), {error(kIncomplete), error(kIncomplete)}},
    {"FailedSaveLeavesNothing", save("/broken"), {error(kIncomplete)}},
    {"PathWithABlankOrBeyondAscii",
     get("/a b") + get("/caf\xC3\xA9?q=\xC3\xA9 x"),
     {R"({"ok":true,"value":{"status":200,"body":{"target":"/a%20b"}}})",
      R"({"ok":true,"value":{"status":200,"body":{"target":"/caf%C3%A9?q=%C3%A9%20x"}}})"}},
    {"DeeplyNestedLineIsRefused",
     R"({"command":"http_json","args":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}\n" +
         get("/after"),
     {R"({"ok":false,"error":"Each line must be a JSON object with a command name."})",
      R"({"ok":true,"value":{"status":200,"body":{"target":"/after"}}})"}},
};

class QuarnCallFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(QuarnCallFault, GetsTheSoundAnswer) {
  const FaultCase& c = GetParam();
  test::RawHttpServer server(faulty_service);
  const ToolRun run = run_quarn_call(server.origin(), c.input);
  EXPECT_EQ(run.answers, c.answers);
  EXPECT_EQ(run.input_after, c.input) << "something was written to descriptor 0";
  EXPECT_TRUE(run.downloaded().empty());
  std::size_t starts = 0;
  for (const auto& request : server.requests()) starts += request.target == "/start";
  EXPECT_LE(starts, 1u) << "a request went out twice";
  fs::remove_all(run.home);
}

INSTANTIATE_TEST_SUITE_P(Faults, QuarnCallFault, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// 8: with no thread to be had (every new thread would need a larger stack than the address space
// allows), a call is answered with one sentence and the tool goes on.
TEST(QuarnCallFault, NoThreadForWorkIsASentence) {
#ifdef QUARN_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit this test sets";
#endif
  test::RawHttpServer server([](const std::string&) { return answer_with("HTTP/1.1 200 OK", "{}"); });
  const ToolRun run = run_quarn_call(server.origin(), get("/x") + get("/y"), "ulimit -s 4000000; ulimit -v 2000000; ");
  const std::string busy = R"({"ok":false,"error":"That command could not start. Retry."})";
  ASSERT_EQ(run.answers.size(), 2u);
  EXPECT_EQ(run.answers[0], busy);
  EXPECT_EQ(run.answers[1], busy);
  fs::remove_all(run.home);
}

}  // namespace
}  // namespace quarn
