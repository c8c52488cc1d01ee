// The input is a sequence of bridge calls on one backend, two lines each: the command name, then
// the argument object's JSON text as the page would send it. A string "@upload" anywhere in the
// arguments stands for the id the last studio_upload_begin of the sequence gave, as the page
// carries it from one call to the next. The calls run through the dispatcher against a loopback
// service that answers every request: JSON, except a video for a GET below /api/downloads/, so that
// saves and merges can succeed.
//
// Whatever the calls, each answers exactly once: a value that serialises, or one sentence. A save
// that succeeded left the file it names in Downloads; a merge that succeeded took its upload, which
// then takes no more pieces.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/api_state.h"
#include "commands/backend.h"
#include "fuzz_support.h"
#include "loopback_server.h"
#include "service/relay_common.h"

namespace {

using quarn::fuzz::require;

// Enough calls to begin an upload, add pieces, merge it and save the result, and then some.
constexpr int kMaxCalls = 12;
constexpr std::string_view kUploadMark = "@upload";

struct Fixture {
  std::filesystem::path downloads = quarn::fuzz::use_private_home();
  quarn::test::LoopbackServer service;

  Fixture() {
    const auto answer = [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(quarn::Json{{"path", request.path}}.dump(), "application/json");
    };
    service.http().Get("/api/downloads/.*", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(4096, 'v'), "video/mp4");
    });
    service.http().Get(".*", answer);
    service.http().Post(".*", answer);
    service.http().Put(".*", answer);
    service.http().Patch(".*", answer);
    service.http().Delete(".*", answer);
    service.http().Options(".*", answer);
    service.start();
  }
};

Fixture* fixture = nullptr;

void put_upload_id(quarn::Json& value, const std::string& upload) {
  if (value.is_string() && value.get_ref<const std::string&>() == kUploadMark) {
    value = upload;
  } else if (value.is_structured()) {
    for (auto& item : value) put_upload_id(item, upload);
  }
}

void check_answer(const quarn::CommandResult& result) {
  if (result.ok) {
    require(!result.value.dump().empty(), "a command's value serialises");
  } else {
    require(!result.error.empty(), "a failed command has a sentence");
  }
}

void check_save(const quarn::CommandResult& result) {
  if (!result.ok) return;
  const std::filesystem::path saved = result.value.at("path").get<std::string>();
  require(saved.parent_path() == fixture->downloads && std::filesystem::is_regular_file(saved),
          "a successful save leaves the file it names in Downloads");
}

void check_merge(quarn::Backend& backend, const quarn::Json& args, const quarn::CommandResult& result) {
  if (!result.ok) return;
  const quarn::CommandResult again =
      backend.call("studio_upload_chunk", {{"id", args.at("uploadId")}, {"chunk", quarn::Json::array({1})}});
  require(!again.ok, "a merged upload takes no more pieces");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture = new Fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    quarn::Backend backend(fixture->service.origin());
    std::string upload;
    for (int calls = 0; calls < kMaxCalls && !input.empty(); ++calls) {
      const auto name_end = input.find('\n');
      if (name_end == std::string_view::npos) break;
      const std::string_view name = input.substr(0, name_end);
      input.remove_prefix(name_end + 1);
      const auto args_end = input.find('\n');
      auto args = quarn::parse_json_strict(input.substr(0, args_end));
      input.remove_prefix(args_end == std::string_view::npos ? input.size() : args_end + 1);
      if (!args) continue;  // the bridge refuses such text before any command sees it

      put_upload_id(*args, upload);
      const quarn::CommandResult result = backend.call(name, *args);
      check_answer(result);
      if (name == "studio_upload_begin" && result.ok && result.value.is_string()) {
        upload = result.value.get<std::string>();
      } else if (name == "save_download" || name == "save_text_file") {
        check_save(result);
      } else if (name == "studio_merge") {
        check_merge(backend, *args, result);
      }
    }
    quarn::discard_uploads(backend.state().uploads);
  }
  fixture->service.clear();
  quarn::fuzz::empty_folder(fixture->downloads);
  return 0;
}
