#pragma once
// The tests' platform for the shell's engine: it records every request it gets from the engine and
// answers at once.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/backend.h"
#include "shell/engine_base.h"
#include "shell/page_scripts.h"

namespace quarn::shell::testing {

class RecordingPlatform : public EngineBase {
 public:
  // One exchange, told apart by its tag; a request carries the body read_body hands over.
  struct Tagged final : Exchange {
    explicit Tagged(int tag, std::optional<std::string> body = std::nullopt) : tag(tag), body(std::move(body)) {}
    int tag;
    std::optional<std::string> body;
  };

  explicit RecordingPlatform(Backend& backend, std::string_view bridge_script = kWebKitBridgeScript)
      : EngineBase(backend, {}, bridge_script) {}

  std::map<int, std::string> replies;
  std::map<int, WebResponse> served;
  std::vector<std::string> log;  // what the window and the desktop were asked to do
  int body_reads = 0;
  int quits = 0;
  bool active = true;

 private:
  void serve(Exchange& request, WebResponse response) override {
    served[static_cast<Tagged&>(request).tag] = std::move(response);
  }
  void read_body(Exchange& request, std::size_t, BodySink done) override {
    ++body_reads;
    done(static_cast<Tagged&>(request).body);
  }
  void post_reply(Exchange& call, const std::string& reply) override {
    replies[static_cast<Tagged&>(call).tag] = reply;
  }
  void open_uri(const std::string& uri, ReplySink done) override {
    log.push_back("open " + uri);
    done(CommandResult::success(nullptr));
  }
  void open_file(const std::string& path, ReplySink done) override {
    log.push_back("open file " + path);
    done(CommandResult::success(nullptr));
  }
  void reveal_path(const std::string& path, ReplySink done) override {
    log.push_back("reveal " + path);
    done(CommandResult::success(nullptr));
  }
  bool window_is_active() const override { return active; }
  void notify(const FinishedNotice& notice) override {
    log.push_back("notify " + notice.screen + ": " + notice.title + " / " + notice.body);
  }
  void present_window() override { log.emplace_back("present"); }
  void run_script(const std::string& script) override { log.push_back("script " + script); }
  void set_title(const std::string& title) override { log.push_back("title " + title); }
  void reload_page() override { log.emplace_back("reload"); }
  void quit() override { ++quits; }
};

}  // namespace quarn::shell::testing
