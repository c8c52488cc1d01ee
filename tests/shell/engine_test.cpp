// The shell's engine with a platform that only records what it is asked to do, against the real
// backend and a loopback service.
#include "shell/engine_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/backend.h"
#include "files/upload_store.h"
#include "gate.h"
#include "loopback_server.h"
#include "recording_platform.h"
#include "reply_envelope.h"
#include "scoped_env.h"
#include "shell/page_scripts.h"
#include "test_event_loop.h"
#include "test_files.h"

namespace quarn::shell {
namespace {

namespace fs = std::filesystem;
using test::failure;
using testing::pump_until;
using testing::RecordingPlatform;

constexpr const char* kPage = "zolt-quarn://app/";
// One wording covers a missing, wrong or misplaced key and a foreign page alike. It is compared as
// a whole, so a change to the engine's text has to be made here too.
constexpr const char* kRefusal = "Only ZOLT Quarn's own page may call its commands.";

// The key as the bridge script holds it: `const callKey = '…';`.
std::string key_in(const std::string& bridge_script) {
  // Has to match the bridge script's declaration to the letter, spaces and quote included, since
  // its length also decides where the key begins.
  const std::string mark = "const callKey = '";
  const auto start = bridge_script.find(mark);
  // Without the declaration the key comes back empty. Every keyed() message would then carry an
  // empty key, and the tests would fail with refusals rather than here.
  if (start == std::string::npos) return {};
  const auto from = start + mark.size();
  // The second argument is a length, not an end position: the closing quote's place less the key's
  // first place, which gives 32 for a key of 32 characters.
  return bridge_script.substr(from, bridge_script.find('\'', from) - from);
}

// The whole envelope of a call that succeeds with nothing to hand back. The value has to be
// present and null, as the comparison covers both fields.
const Json kDone = {{"ok", true}, {"value", nullptr}};

// Runs the real backend against a loopback service, with a platform that records instead of
// acting. Calls go in through on_message or on_request under a tag, the event loop is pumped, and
// the answer is picked up under the same tag; what the desktop was asked to do is read from the
// engine's log.
class EngineTest : public ::testing::Test {
 protected:
  // Declared first, so it is destroyed last: the folders the tests write to outlast the server,
  // the backend and the engine.
  quarn::test::ScopedEnv env;
  quarn::test::LoopbackServer server;
  quarn::test::Gate gate;  // holds slow answers of the service until the test ends
  std::unique_ptr<Backend> backend;
  // Built on *backend, so it has to go before the backend does; TearDown keeps that order.
  std::unique_ptr<RecordingPlatform> engine;
  // Read afresh for each test, because every engine makes its own key and one from another engine
  // would be refused.
  std::string key;
  // Shared by post() and request(), so a number stands for one exchange, whether its answer lands
  // in replies or in served.
  int next_tag = 0;

  // The order matters: the routes are in place before the server starts, its origin is asked for
  // once it runs, and the key can be read only from a finished engine.
  void SetUp() override {
    // Holds the server's handler at the gate, which gives a test a call that is certain to be
    // unanswered when it acts.
    server.http().Get("/api/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate.wait();
      res.set_content(R"({"ok":true})", "application/json");
    });
    // Serves two kinds of test: http_json calls, which look at the status and at the request the
    // server noted, and save_download calls, which need something to write to disk.
    server.http().Get("/api/archive/result/7", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("merged video", "video/mp4");
    });
    server.start();
    backend = std::make_unique<Backend>(server.origin());
    engine = std::make_unique<RecordingPlatform>(*backend);
    key = key_in(engine->page_scripts().at(0));
  }

  // The gate opens first, as a handler still waiting there could not end otherwise. The engine
  // then goes before the backend it was built on.
  void TearDown() override {
    gate.open();
    engine.reset();
    backend.reset();
  }

  // Posts a message as the channel carries it; returns its tag.
  int post(const std::optional<std::string>& message, const std::string& page = kPage) {
    // Taken before the message is handed over, so the caller can find the answer whether it comes
    // during on_message or later.
    const int tag = next_tag++;
    engine->on_message(std::make_unique<RecordingPlatform::Tagged>(tag), page, message);
    return tag;
  }
  Json reply(int tag) {
    // Answers arrive through the event loop, so it has to be pumped here; simply waiting would
    // hold up the very work that brings the reply.
    EXPECT_TRUE(pump_until([&] { return engine->replies.count(tag) != 0; })) << "no reply";
    // After a timeout the test has already failed. Returning null keeps replies[tag] from adding
    // an empty entry, whose text would make the parser throw.
    return engine->replies.count(tag) ? Json::parse(engine->replies[tag]) : Json();
  }
  Json send(const std::optional<std::string>& message, const std::string& page = kPage) {
    return reply(post(message, page));
  }
  // A call as the bridge script writes it: the key first.
  std::string keyed(const std::string& command, const Json& args, std::size_t padding = 0) const {
    const Json call = {{"command", command}, {"args", args}};
    // Put together as text so that the key stands first and without a space after its colon, the
    // form the engine insists on. The padding follows the closing brace, where JSON allows blanks,
    // so a message can grow to an exact size and still mean the same.
    return R"({"key":")" + key + R"(","call":)" + call.dump() + "}" + std::string(padding, ' ');
  }
  Json call(const std::string& command, const Json& args) { return send(keyed(command, args)); }

  // A request to the program's origin; returns the response's body as JSON.
  Json request(const WebRequest& what, std::optional<std::string> body) {
    // A body of nullopt stands for one the platform could not read, which differs from an empty
    // one.
    const int tag = next_tag++;
    engine->on_request(std::make_unique<RecordingPlatform::Tagged>(tag, std::move(body)), what);
    EXPECT_TRUE(pump_until([&] { return engine->served.count(tag) != 0; })) << "no response";
    // Looks before using served[tag], which would otherwise create an empty response and add a
    // second, misleading failure.
    if (!engine->served.count(tag)) return {};
    EXPECT_EQ(engine->served[tag].content_type, "application/json");
    return Json::parse(engine->served[tag].body);
  }
};

// Each web view's bridge: the same script with its own channel, and this run's key in it.
TEST(EngineScripts, TheBridgeScriptCarriesThisRunsOwnKey) {
  struct Case {
    const char* script;
    const char* channel;
  } cases[] = {
      {kWebKitBridgeScript, "fetchCall(\"/__bridge/call\""},
      {kWebView2BridgeScript, "window.chrome.webview"},
  };
  // No call is posted in this test, only scripts are read, so nothing has to answer at this
  // address.
  Backend backend("http://127.0.0.1:1");
  for (const auto& c : cases) {
    // Two engines share one backend and one script, so differing keys show that the key belongs to
    // the engine and not to either of those.
    RecordingPlatform first(backend, c.script);
    RecordingPlatform second(backend, c.script);
    const auto scripts = first.page_scripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[1], kLinkClickScript);
    EXPECT_NE(scripts[0].find(c.channel), std::string::npos) << c.channel;
    EXPECT_EQ(scripts[0].find("@CHANNEL@"), std::string::npos) << c.channel;
    EXPECT_EQ(scripts[0].find("@CALL_KEY@"), std::string::npos) << c.channel;
    const std::string key = key_in(scripts[0]);
    // The length is checked as well as the digits because an empty key, which key_in returns when
    // it finds no declaration, would pass the digit check below.
    EXPECT_EQ(key.size(), 32u) << c.channel;
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    EXPECT_NE(key_in(second.page_scripts()[0]), key) << c.channel;
  }
}

// The command does not exist on purpose. Being told so proves that a message passed the channel's
// checks and reached the commands, while the refusal proves it was stopped before; neither outcome
// changes anything.
TEST_F(EngineTest, TheChannelRunsOnlyTheOwnPagesKeyedCalls) {
  const Json call = {{"command", "no_such_command"}, {"args", Json::object()}};
  struct Case {
    const char* name;
    // nullopt is a message that was not text at all, refused in the same words as a wrong key.
    std::optional<std::string> message;
    std::string page;
    Json expected;
  } cases[] = {
      {"keyed, own page", keyed("no_such_command", Json::object()), kPage,
       failure("There is no command named no_such_command.")},
      {"no key", Json{{"call", call}}.dump(), kPage, failure(kRefusal)},
      {"empty key", Json{{"key", ""}, {"call", call}}.dump(), kPage, failure(kRefusal)},
      {"another key", Json{{"key", std::string(32, '0')}, {"call", call}}.dump(), kPage, failure(kRefusal)},
      {"key as a number", Json{{"key", 7}, {"call", call}}.dump(), kPage, failure(kRefusal)},
      {"not text", std::nullopt, kPage, failure(kRefusal)},
      {"not JSON", "{\"key\":", kPage, failure(kRefusal)},
      {"keyed, another page", keyed("no_such_command", Json::object()), "https://example.com/", failure(kRefusal)},
      {"keyed, no page", keyed("no_such_command", Json::object()), "", failure(kRefusal)},
      {"keyed, no command", R"({"key":")" + key + R"(","call":{"args":{}}})", kPage,
       failure("The call could not be read: it must name a command and carry its arguments.")},
      // The key is read from the start of the message, as the bridge script writes it, before the
      // rest is parsed: the same envelope with the call first is not the page's.
      {"key after the call", Json{{"call", call}, {"key", key}}.dump(), kPage, failure(kRefusal)},
      {"key with a space", R"({"key": ")" + key + R"(","call":{"command":"no_such_command","args":{}}})", kPage,
       failure(kRefusal)},
      {"keyed, then a later key",
       R"({"key":")" + key + R"(","call":{"command":"no_such_command","args":{}},"key":"0"})", kPage,
       failure(kRefusal)},
  };
  for (const auto& c : cases) EXPECT_EQ(send(c.message, c.page), c.expected) << c.name;
}

// A message over the size limit is refused before it is parsed, so its call never runs; one at the
// limit runs. A message from elsewhere is refused as such whatever its size.
TEST_F(EngineTest, MessagesOverTheSizeLimitAreRefusedUnread) {
  // A call the service would notice: its list of requests tells whether the call ran, whatever the
  // reply says.
  const Json fetch = {{"method", "GET"}, {"path", "/api/archive/result/7"}};
  // The size without padding, so that the rest can be filled exactly. Were the limit 1000 bytes
  // and the bare message 120, then 880 blanks would reach the limit and 881 would pass it.
  const std::size_t unpadded = keyed("http_json", fetch).size();
  // As long as the real key, so swapping it in leaves the message's size unchanged.
  const std::string foreign_key(key.size(), '0');
  struct Case {
    const char* name;
    std::string message;
    bool reaches_service;
  } cases[] = {
      {"at the limit", keyed("http_json", fetch, kMaxMessageBytes - unpadded), true},
      {"a byte over", keyed("http_json", fetch, kMaxMessageBytes - unpadded + 1), false},
      {"far over", keyed("http_json", fetch, 2 * kMaxMessageBytes), false},
  };
  for (const auto& c : cases) {
    // Forgets the requests of the case before; the one at the limit does reach the service and
    // would spoil the empty list expected next.
    server.clear();
    const Json answer = send(c.message);
    if (c.reaches_service) {
      // ok says that the call ran, status what the service answered; both are needed to know the
      // message went all the way.
      EXPECT_EQ(answer["ok"], true) << c.name << ": " << answer;
      EXPECT_EQ(answer["value"]["status"], 200) << c.name;
      EXPECT_EQ(server.last_request().path, "/api/archive/result/7") << c.name;
    } else {
      EXPECT_EQ(answer, failure(kMessageTooLarge)) << c.name;
      // The reply alone would not show that the call was left alone; it could have run and been
      // refused afterwards.
      EXPECT_TRUE(server.requests().empty()) << c.name;
    }
  }
  std::string foreign = keyed("http_json", fetch, 2 * kMaxMessageBytes);
  // Now the message is both too large and wrongly keyed. Expecting the refusal rather than
  // kMessageTooLarge fixes the order: a stranger is not told about the limit.
  foreign.replace(foreign.find(key), key.size(), foreign_key);
  EXPECT_EQ(send(foreign), failure(kRefusal));
  EXPECT_TRUE(server.requests().empty());
}

// The shell's operations describe arguments that do not fit exactly as the backend's commands do,
// and nothing reaches the desktop.
TEST_F(EngineTest, OperationsRefuseArgumentsThatDoNotFitInTheBackendsWords) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"open_url", Json::object(), "The command open_url needs the argument url."},
      {"open_url", {{"url", 7}}, "The argument url of open_url must be text."},
      // Only the desktop's default handler opens an address: a page that names a program is refused,
      // whatever it names it with.
      {"open_url", {{"url", "https://example.com/"}, {"with", "org.example.Player.desktop"}}, kOpensWithDefaultOnly},
      {"open_url", {{"url", "https://example.com/"}, {"with", "firefox.exe"}}, kOpensWithDefaultOnly},
      {"open_url", {{"url", "https://example.com/"}, {"with", 5}}, kOpensWithDefaultOnly},
      {"open_url", {{"url", "https://example.com/"}, {"with", ""}}, kOpensWithDefaultOnly},
      {"open_url", Json::array({"https://example.com/"}), "The command open_url takes its arguments as an object."},
      {"open_url", {{"url", "file:///etc/passwd"}}, "Only http, https, mailto and tel addresses can be opened."},
      {"open_url", {{"url", "javascript:alert(1)"}}, "Only http, https, mailto and tel addresses can be opened."},
      {"reveal_item", Json::object(), "The command reveal_item needs the argument path."},
      {"reveal_item", {{"path", "relative/file.mp4"}}, "That file is not there any more."},
      {"reveal_item", {{"path", "/no/such/file.mp4"}}, "That file is not there any more."},
      {"open_saved_file", {{"path", 3}}, "The argument path of open_saved_file must be text."},
      {"saved_file_exists", Json::object(), "The command saved_file_exists needs the argument path."},
      {"saved_file_exists", {{"path", "/etc/passwd"}}, "ZOLT Quarn only answers for files it saved since it started."},
      {"notify_finished",
       {{"screen", "tiktok-finder"}, {"title", "Done"}},
       "The command notify_finished needs the argument body."},
      {"notify_finished",
       {{"screen", "tiktok-finder"}, {"title", true}, {"body", "Saved."}},
       "The argument title of notify_finished must be text."},
      {"notify_finished", {{"screen", "TikTok Finder"}, {"title", "Done"}, {"body", "Saved."}}, kNoticeRefused},
      {"notify_finished", {{"screen", "tiktok-finder"}, {"title", ""}, {"body", "Saved."}}, kNoticeRefused},
      {"notify_finished",
       {{"screen", "tiktok-finder"}, {"title", "Done"}, {"body", std::string(601, 'x')}},
       kNoticeRefused},
      // A backend command, for the same wording.
      {"save_download", {{"filename", "a.mp4"}}, "The command save_download needs the argument path."},
      {"save_download", {{"path", 7}, {"filename", "a.mp4"}}, "The argument path of save_download must be text."},
  };
  // With the window active a notice is not shown even when its arguments fit, so the empty log
  // below would prove nothing about notify_finished.
  engine->active = false;
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args), failure(c.error)) << c.command << " " << c.args;
  // The log is not cleared between the cases, so this one check covers them all.
  EXPECT_EQ(engine->log, std::vector<std::string>{});
}

TEST_F(EngineTest, OperationsThatFitReachTheDesktop) {
  // The file has to exist, because reveal_item turns down a path with nothing there.
  const fs::path item = env.root / "take.mp4";
  quarn::test::write_file(item, "video");
  struct Case {
    const char* command;
    // A null `with` counts as no program named, so open_url goes ahead; an empty text there is
    // refused, as the test above shows.
    Json args;
    // Decides only whether a notice is shown. The call succeeds either way, so the page cannot
    // tell from the reply that its notice was left out.
    bool window_active;
    std::vector<std::string> asked;
  } cases[] = {
      {"open_url", {{"url", "mailto:someone@example.com"}}, true, {"open mailto:someone@example.com"}},
      {"open_url", {{"url", "https://example.com/"}, {"with", nullptr}}, true, {"open https://example.com/"}},
      {"reveal_item", {{"path", item.string()}}, true, {"reveal " + item.string()}},
      {"notify_finished", {{"screen", "youtube-finder"}, {"title", "Done"}, {"body", "12 channels."}}, true, {}},
      {"notify_finished",
       {{"screen", "youtube-finder"}, {"title", "Done"}, {"body", "12 channels."}},
       false,
       {"notify youtube-finder: Done / 12 channels."}},
  };
  for (const auto& c : cases) {
    engine->log.clear();
    engine->active = c.window_active;
    EXPECT_EQ(call(c.command, c.args), kDone) << c.command << " " << c.args;
    EXPECT_EQ(engine->log, c.asked) << c.command << " " << c.args;
  }
}

TEST_F(EngineTest, OpensOnlyTheVideosThisRunSaved) {
  const Json saved = call("save_download", {{"path", "/api/archive/result/7"}, {"filename", "merged.mp4"}});
  ASSERT_EQ(saved["ok"], true) << saved;
  // The path comes from the reply and not from the requested file name, so the test does not
  // depend on how the backend names what it saves.
  const std::string path = saved["value"]["path"].get<std::string>();
  // Lies in the downloads folder itself: being there is not enough, the file must have been saved
  // by this run.
  const fs::path other = env.downloads() / "not-saved-here.mp4";
  quarn::test::write_file(other, "video");

  EXPECT_EQ(call("open_saved_file", {{"path", other.string()}}),
            failure("ZOLT Quarn only opens videos it saved since it started."));
  EXPECT_EQ(engine->log, std::vector<std::string>{});
  EXPECT_EQ(call("open_saved_file", {{"path", path}}), kDone);
  EXPECT_EQ(engine->log, std::vector<std::string>{"open file " + path});
  // The path still counts as saved once the file is gone, so the answer changes to the file's
  // absence instead of the refusal given for the other video.
  fs::remove(path);
  EXPECT_EQ(call("open_saved_file", {{"path", path}}), failure("That file is not there any more."));
}

TEST_F(EngineTest, KnowsWhetherEachFileThisRunSavedIsStillThere) {
  const Json video = call("save_download", {{"path", "/api/archive/result/7"}, {"filename", "merged.mp4"}});
  // Saved by a different command than the video, to show that text files are remembered too.
  const Json table = call("save_text_file", {{"filename", "creators.csv"}, {"text", "a,b\r\n"}});
  ASSERT_EQ(video["ok"], true) << video;
  ASSERT_EQ(table["ok"], true) << table;
  const std::string video_path = video["value"]["path"].get<std::string>();
  const std::string table_path = table["value"]["path"].get<std::string>();
  const Json kThere = Json::parse(R"({"ok":true,"value":true})");
  const Json kGone = Json::parse(R"({"ok":true,"value":false})");

  EXPECT_EQ(call("saved_file_exists", {{"path", video_path}}), kThere);
  EXPECT_EQ(call("saved_file_exists", {{"path", table_path}}), kThere);
  // Moved, not deleted, which tests two things at once: the old path is now empty, and the same
  // content sits under a path the engine did not save to.
  fs::rename(table_path, env.root / "moved.csv");
  EXPECT_EQ(call("saved_file_exists", {{"path", table_path}}), kGone);
  // What is remembered is the path, not the file. A path that was not saved gets a failure and not
  // false, so the page learns nothing about whether something is there.
  EXPECT_EQ(call("saved_file_exists", {{"path", (env.root / "moved.csv").string()}}),
            failure("ZOLT Quarn only answers for files it saved since it started."));
  // Asked again after the table has gone, since one missing file must not change the answer for
  // another.
  EXPECT_EQ(call("saved_file_exists", {{"path", video_path}}), kThere);
}

// A chunk posted to the program's origin is held to the same key as a message: any frame of the
// page can post there. A refused chunk's body is never even read.
TEST_F(EngineTest, RawChunksNeedTheKeyFromTheOwnPage) {
  // The upload's id ties the pieces together: each chunk request below names it in its query.
  const Json begun = call("studio_upload_begin", Json::object());
  ASSERT_EQ(begun["ok"], true) << begun;
  const std::string id = begun["value"].get<std::string>();
  enum class Key { none, other, right };
  struct Case {
    const char* name;
    const char* method;
    std::string page;
    Key key;
    // Each refused case has a text of its own, so a piece wrongly taken in would show up in the
    // file read at the end.
    std::optional<std::string> body;
    Json expected;
  } cases[] = {
      {"no key", "POST", kPage, Key::none, "frame", failure(kRefusal)},
      {"another key", "POST", kPage, Key::other, "frame", failure(kRefusal)},
      {"not a POST", "GET", kPage, Key::right, "get", failure(kRefusal)},
      {"another page", "POST", "https://example.com/", Key::right, "away", failure(kRefusal)},
      {"keyed", "POST", kPage, Key::right, "abc", kDone},
      {"unreadable", "POST", kPage, Key::right, std::nullopt, failure("The recording piece could not be read.")},
      {"runaway", "POST", kPage, Key::right, std::string(kMaxChunkBodyBytes + 1, 'x'),
       failure("That recording piece is too large.")},
      {"keyed again", "POST", kPage, Key::right, "de", kDone},
  };
  // The count of body reads before the current request. It is brought up to date after each case,
  // so a refusal is held against the reads of the cases before it.
  int reads = 0;
  for (const auto& c : cases) {
    WebRequest what{c.page, c.method, "/__bridge/chunk", {{"id", id}}, std::nullopt};
    // Right in length and wrong in content, so a check of the length alone would let it through.
    if (c.key == Key::other) what.call_key = std::string(32, '0');
    if (c.key == Key::right) what.call_key = key;
    EXPECT_EQ(request(what, c.body), c.expected) << c.name;
    if (c.expected == failure(kRefusal)) {
      EXPECT_EQ(engine->body_reads, reads) << c.name << ": the body was read";
    }
    reads = engine->body_reads;
  }
  const auto files = quarn::test::files_in(upload_folder());
  // A single file: neither the refused pieces nor the failed ones started another.
  ASSERT_EQ(files.size(), 1u);
  // Just the two good pieces, \"abc\" and \"de\", in the order they were sent. The unreadable and
  // the oversized piece between them added nothing and did not end the upload.
  EXPECT_EQ(quarn::test::read_file(upload_folder() / files[0]), "abcde");
}

TEST_F(EngineTest, ClosingEndsTheWorkInFlightAndQuitsOnce) {
  // Posted without waiting for the reply, which cannot come while the gate is shut.
  const int slow = post(keyed("http_json", {{"method", "GET"}, {"path", "/api/slow"}}));
  // Waits until the service is really handling the request; closing earlier might meet a call that
  // had not yet left.
  ASSERT_TRUE(gate.await_waiting(1));
  engine->close();
  // Without the close the answer would wait at the gate for longer than this.
  EXPECT_TRUE(pump_until([&] { return engine->replies.count(slow) != 0; }, std::chrono::seconds(10)));
  EXPECT_EQ(reply(slow)["ok"], false);
  // A second close must do no more than the first, which the count of quits confirms.
  engine->close();
  EXPECT_EQ(engine->quits, 1);
  // A call made after closing still gets an answer, and it is a failure: the gate is shut, so the
  // service could not have answered it.
  EXPECT_EQ(call("http_json", {{"method", "GET"}, {"path", "/api/slow"}})["ok"], false);
}

// The program's own addresses stay and ask nothing of the desktop. A web address does not stay: it
// is opened outside if the user clicked, and dropped if the page went there by itself. Addresses
// of other kinds are dropped even after a click.
TEST_F(EngineTest, OnlyTheProgramsPagesStayInTheView) {
  struct Case {
    const char* uri;
    bool user_gesture;
    bool stays;
    std::vector<std::string> asked;
  } cases[] = {
      {"zolt-quarn://app/account", false, true, {}},
      {"zolt-quarn://app/", true, true, {}},
      {"https://example.com/channel", true, false, {"open https://example.com/channel"}},
      {"https://example.com/redirect", false, false, {}},
      {"javascript:alert(1)", true, false, {}},
      {"file:///etc/passwd", true, false, {}},
      {"", true, false, {}},
  };
  for (const auto& c : cases) {
    engine->log.clear();
    EXPECT_EQ(engine->on_navigation(c.uri, c.user_gesture), c.stays) << c.uri;
    EXPECT_EQ(engine->log, c.asked) << c.uri;
  }
  engine->log.clear();
  // A new window has no view to stay in, so the program's own address is dropped here, as is ftp;
  // only the web address goes to the desktop.
  for (const char* uri : {"https://example.com/popup", "zolt-quarn://app/", "ftp://example.com/"}) {
    engine->on_new_window(uri);
  }
  EXPECT_EQ(engine->log, std::vector<std::string>{"open https://example.com/popup"});
}

// The page comes back after its process dies, on every platform alike.
TEST_F(EngineTest, APageWhoseProcessDiedIsLoadedAgain) {
  struct Case {
    const char* what;
    bool loaded, ended_by_program, closed;
    // What on_page_process_gone returns. It is false only for the view that never showed a page; a
    // view that is closing, or whose process the program ended, gives true although nothing is
    // reloaded.
    bool can_run;
    std::vector<std::string> asked;
  } cases[] = {
      {"a shown page whose process crashed", true, false, false, true, {"reload"}},
      {"a process the program ended itself", true, true, false, true, {}},
      {"a window that is closing", true, false, true, true, {}},
      {"a view that never showed a page", false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A view of its own for each case, since having loaded a page or been closed would carry over
    // to the next.
    RecordingPlatform view(*backend);
    if (c.loaded) view.on_page_loaded();
    if (c.closed) view.close();
    // Drops whatever loading or closing recorded, so the log holds only what the lost process led
    // to.
    view.log.clear();
    EXPECT_EQ(view.on_page_process_gone(c.ended_by_program), c.can_run);
    EXPECT_EQ(view.log, c.asked);
  }
}

TEST_F(EngineTest, TitleAndNoticeClicks) {
  // An empty title falls back to the program's name, so the window is not left without one.
  engine->on_title_changed("");
  engine->on_title_changed("Searching… · ZOLT Quarn");
  engine->on_notice_clicked("youtube-finder");
  // The screen's name ends up between single quotes in a script, and the quote in this one would
  // end that text early. The window is still brought forward, but no script runs.
  engine->on_notice_clicked("x'); alert(1); ('");
  const std::string show =
      "window.dispatchEvent(new CustomEvent('zolt-quarn-show-screen', {detail: 'youtube-finder'}));";
  EXPECT_EQ(engine->log, (std::vector<std::string>{"title ZOLT Quarn", "title Searching… · ZOLT Quarn", "present",
                                                   "script " + show, "present"}));
}

}  // namespace
}  // namespace quarn::shell
