// The program's side of the WebView2 bridge, for tests in Chromium: the real engine and router
// behind a numbered channel, as the Windows window carries it, on standard input and output.
//
//   shell_bridge_host <service origin>
//
// It prints the bridge script with this run's key as one JSON string on the first line. Then each
// line read is one message the page posted, answered (once its call finishes) with one line that is
// the message for the page. Lines without a number are dropped, as the window drops them.
#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "commands/backend.h"
#include "service/json.h"
#include "shell/engine_base.h"
#include "shell/event_loop.h"
#include "shell/numbered_message.h"
#include "shell/page_scripts.h"
#include "test_event_loop.h"

namespace quarn::shell {
namespace {

struct NumberedCall final : Exchange {
  explicit NumberedCall(std::string number) : number(std::move(number)) {}
  std::string number;
};

class BridgeHost final : public EngineBase {
 public:
  explicit BridgeHost(Backend& backend) : EngineBase(backend, {}, kWebView2BridgeScript) {}

 private:
  void post_reply(Exchange& call, const std::string& reply) override {
    std::cout << numbered_reply(static_cast<NumberedCall&>(call).number, reply) << std::endl;
  }
  // The desktop is not reached from these tests: what would open says so.
  void open_uri(const std::string& uri, ReplySink done) override { done(CommandResult::failure("would open " + uri)); }
  void open_file(const std::string& path, ReplySink done) override {
    done(CommandResult::failure("would open " + path));
  }
  void reveal_path(const std::string& path, ReplySink done) override {
    done(CommandResult::failure("would reveal " + path));
  }
  void serve(Exchange&, WebResponse) override {}
  void read_body(Exchange&, std::size_t, BodySink done) override { done(std::nullopt); }
  bool window_is_active() const override { return true; }
  void notify(const FinishedNotice&) override {}
  void present_window() override {}
  void run_script(const std::string&) override {}
  void set_title(const std::string&) override {}
  void reload_page() override {}
  void quit() override {}
};

}  // namespace
}  // namespace quarn::shell

int main(int argc, char** argv) {
  using namespace quarn::shell;
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell_bridge_host <service origin>\n");
    return 2;
  }
  quarn::Backend backend(argv[1]);
  BridgeHost host(backend);
  std::cout << quarn::Json(host.page_scripts().at(0)).dump() << std::endl;

  std::atomic<bool> ended = false;
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      on_main_thread([&host, line] {
        auto message = split_numbered_message(line);
        if (!message) return;
        host.on_message(std::make_unique<NumberedCall>(std::move(message->number)), "zolt-quarn://app/", message->call);
      });
    }
    on_main_thread([&] { ended = true; });
  });
  testing::pump_until([&] { return ended.load(); }, std::chrono::hours(1));
  reader.join();
  host.close();
  return 0;
}
