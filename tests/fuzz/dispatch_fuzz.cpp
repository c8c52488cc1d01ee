// The input is one bridge call: the command name, a newline, then the argument object's JSON text
// as the page would send it. The call runs through the dispatcher against a loopback service that
// answers every request. Whatever the text, the call answers exactly once: a value that serialises,
// or one sentence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/api_state.h"
#include "commands/backend.h"
#include "fuzz_support.h"
#include "loopback_server.h"
#include "service/relay_common.h"

namespace {

struct Fixture {
  std::filesystem::path downloads = quarn::fuzz::use_private_home();
  quarn::testing::LoopbackServer service;

  Fixture() {
    const auto answer = [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(quarn::Json{{"path", request.path}}.dump(), "application/json");
    };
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture = new Fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  if (newline == std::string_view::npos) return -1;
  auto args = quarn::parse_json_strict(input.substr(newline + 1));
  if (!args) return -1;  // the bridge refuses such text before any command sees it

  quarn::CommandResult result;
  {
    quarn::Backend backend(fixture->service.origin());
    result = backend.call(input.substr(0, newline), *args);
    quarn::discard_uploads(backend.state().uploads);
  }
  if (result.ok) {
    quarn::fuzz::require(!result.value.dump().empty(), "a command's value serialises");
  } else {
    quarn::fuzz::require(!result.error.empty(), "a failed command has a sentence");
  }
  fixture->service.clear();
  quarn::fuzz::empty_folder(fixture->downloads);
  return 0;
}
