// The input is the service's whole HTTP answer, status line and head included, to an http_json
// call and then to a save_download call. Whatever the bytes, both calls answer; a relayed answer
// has a real final status and a body that serialises; a save leaves exactly its one file on success
// and nothing on failure; and nothing is ever written to descriptor 0.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "commands/backend.h"
#include "fuzz_support.h"
#include "raw_http_server.h"
#include "scoped_env.h"

namespace {

struct Fixture {
  std::filesystem::path downloads = quarn::fuzz::use_private_home();
  quarn::fuzz::WatchedStdin stdin_watch;
  std::mutex answer_mutex;
  std::string answer;  // this input's bytes, the answer to every request
  quarn::test::RawHttpServer server{[this](const std::string&) {
                                      const std::lock_guard lock(answer_mutex);
                                      return answer;
                                    },
                                    quarn::test::AfterAnswer::close};
};

Fixture* fixture = nullptr;

void check_relay(const quarn::CommandResult& result) {
  using quarn::fuzz::require;
  if (!result.ok) {
    require(!result.error.empty(), "a failed http_json call has a sentence");
    return;
  }
  const auto& status = result.value.at("status");
  require(status.is_number_integer() && status.get<int>() >= 200 && status.get<int>() <= 999,
          "a relayed status is a final one (200-999)");
  require(!result.value.dump().empty(), "a relayed answer serialises");
}

void check_save(const quarn::CommandResult& result, const std::filesystem::path& downloads) {
  using quarn::fuzz::require;
  const auto files = quarn::test::files_in(downloads);
  if (!result.ok) {
    require(!result.error.empty(), "a failed save has a sentence");
    require(files.empty(), "a failed save leaves nothing in Downloads");
    return;
  }
  const std::filesystem::path saved = result.value.at("path").get<std::string>();
  require(files.size() == 1 && saved == downloads / files.front(),
          "a successful save leaves exactly the file it names");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture = new Fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    const std::lock_guard lock(fixture->answer_mutex);
    fixture->answer.assign(reinterpret_cast<const char*>(data), size);
  }
  {
    quarn::Backend backend(fixture->server.origin());
    check_relay(backend.call("http_json", {{"method", "GET"}, {"path", "/answer"}, {"timeoutMs", 2000}}));
    check_save(backend.call("save_download", {{"path", "/video"}, {"filename", "clip.mp4"}}), fixture->downloads);
  }
  quarn::fuzz::require(fixture->stdin_watch.untouched(), "descriptor 0 is left alone");
  quarn::fuzz::empty_folder(fixture->downloads);
  return 0;
}
