// http_json against a real server on loopback: what the service sees and what the page gets back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>

#include "commands/backend.h"
#include "gate.h"
#include "loopback_server.h"
#include "quarn_settings/version.h"
#include "raw_http_server.h"

namespace quarn {
namespace {

using quarn::test::LoopbackServer;
using namespace std::chrono_literals;

// These three sentences sort failures by how far a call got. Time running out gives kTooLong. A
// refused connection, or one that breaks before the answer's head is complete, gives kUnreachable.
// A request that cannot be built, an eleventh redirect or a body that breaks after the head gives
// kIncomplete. The tests compare whole strings, so a change of wording in the backend has to be
// made here too.
const char* const kTooLong = "ZOLT Quarn took too long to answer. Retry.";
const char* const kUnreachable = "Could not reach ZOLT Quarn. Check your connection and retry.";
const char* const kIncomplete = "ZOLT Quarn could not complete that request. Retry.";

std::string gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own wrapper,
  // which is what Content-Encoding: gzip promises.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound is asked for after the init because it depends on the stream's settings. With that
  // much room, one deflate call with Z_FINISH takes in the whole text.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the buffer from the bound down to the bytes written; the zeros left over would otherwise
  // follow the gzip trailer.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Percent-encodes a query value, so that "&" or "=" in a body cannot split the query: "[" is 0x5B
// and becomes "%5B". Dots stay as they are, so a value containing ".." would make a path that the
// backend refuses.
std::string url_escape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned because std::isalnum does not accept other negative values, and
  // a negative c >> 4 would index before the hex table.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Gives each test its own server with fixed routes and a backend pointed at it. A test sends
// arguments through relay or relay_body, then checks both ends: the result the page would get, and
// the request the server recorded.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& http = server_.http();
    http.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"z":1,"a":[true,null]})", "application/json");
    });
    http.Post("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ok":true})", "application/json");
    });
    http.Put("/json",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
    http.Delete("/json",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    http.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // HTTP allows no body with a 204, so none is set; the relay then has to supply the body
      // itself, as {}.
      if (res.status != 204) res.set_content(R"({"error":"nope"})", "application/json");
    });
    // Echoes a body and a content type taken from the query, so that a test can ask for any answer
    // without a route of its own.
    http.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("body"), req.get_param_value("type"));
    });
    http.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
      // The body is raw single bytes, not UTF-8. The space after \x80 also ends the hex escape,
      // which would otherwise take in the 5.
      res.set_content("{\"price\":\"\x80 5\",\"name\":\"Jos\xE9\"}", "application/json; charset=iso-8859-1");
    });
    http.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzip(R"({"items":")" + std::string(50000, 'x') + R"("})"), "application/json; charset=utf-8");
    });
    http.Get("/hops/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      // The number counts the redirects still to come: /hops/2 leads to /hops/1, then to /hops/0,
      // which answers.
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content(R"({"arrived":true})", "application/json");
      } else {
        res.set_redirect("/hops/" + std::to_string(left - 1));
      }
    });
    http.Get("/slow-body", [this](const httplib::Request&, httplib::Response& res) {
      // The provider is called again with the number of bytes sent so far. At offset 0 it sends
      // "[1,", so the client has a head and part of a body before the stall begins.
      res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("[1,", 3);
          return true;
        }
        // Holds this server thread until TearDown opens the gate, so the rest of the body cannot
        // arrive while the test is still waiting for its result.
        body_stalled_.wait();
        sink.write("2]", 2);
        sink.done();
        return true;
      });
    });
    server_.start();
    backend_ = std::make_unique<Backend>(server_.origin());
  }

  CommandResult relay(const Json& args) { return backend_->call("http_json", args); }

  // The body of a successful relay answer; fails the test on an error sentence.
  Json relay_body(const Json& args, int expected_status = 200) {
    const CommandResult result = relay(args);
    EXPECT_TRUE(result.ok) << result.error;
    // EXPECT_TRUE records the failure but does not leave the function, so this return keeps the
    // lines below from reading a value that a failed call may not have.
    if (!result.ok) return nullptr;
    EXPECT_EQ(result.value["status"], expected_status);
    return result.value["body"];
  }

  // Runs before the fixture's members are destroyed, so no /slow-body handler is still waiting at
  // the gate when the server goes away.
  void TearDown() override { body_stalled_.open(); }

  quarn::test::Gate body_stalled_;  // outlives the server, whose handlers wait at it
  LoopbackServer server_;
  // Declared last and so destroyed first: the backend is gone before the server it calls, and the
  // server before the gate.
  std::unique_ptr<Backend> backend_;
};

// The forbidden names come in mixed case ("COOKIE", "origin"), so dropping them must ignore case.
// Origin and Referer are still sent, but with the server's own origin instead of the page's
// values.
TEST_F(RelayTest, SendsFixedHeadersAndDropsForbiddenOnes) {
  const CommandResult result = relay({{"method", "get"},
                                      {"path", "/json"},
                                      {"headers",
                                       {{"COOKIE", "sid=forged"},
                                        {"Host", "evil.example"},
                                        {"origin", "https://evil.example"},
                                        {"Referer", "https://evil.example/"},
                                        {"Content-Length", "3"},
                                        {"X-Accepted-Terms", "true"},
                                        {"Accept", "text/html"}}}});
  ASSERT_TRUE(result.ok) << result.error;
  // Comparing the dumped text also fixes the member order: "status" before "body", and "z" before
  // "a" as the server sent them. A Json type that sorts its keys would fail here.
  EXPECT_EQ(result.value.dump(), R"({"status":200,"body":{"z":1,"a":[true,null]}})");

  const auto seen = server_.last_request();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.header_values("Origin"), std::vector<std::string>{server_.origin()});
  EXPECT_EQ(seen.header_values("Referer"), std::vector<std::string>{server_.origin() + "/"});
  // The page's Accept is added after the fixed one rather than replacing it. The whole list of
  // values is compared, so a duplicate of any header checked this way fails too.
  EXPECT_EQ(seen.header_values("Accept"), (std::vector<std::string>{"application/json", "text/html"}));
  EXPECT_EQ(seen.header_values("Host"), std::vector<std::string>{"127.0.0.1:" + std::to_string(server_.port())});
  EXPECT_FALSE(seen.has_header("Cookie"));
  EXPECT_FALSE(seen.has_header("Content-Length"));
  EXPECT_FALSE(seen.has_header("Content-Type"));  // no body, so no content type
  EXPECT_EQ(seen.header("X-Accepted-Terms"), "true");
  EXPECT_EQ(seen.header("User-Agent"), std::string("ZOLTQuarnDesktop/") + build::kVersion);
  EXPECT_EQ(seen.header("Accept-Encoding"), "gzip");
}

// Null headers and an empty object both leave the default content type. A "content-type" from the
// page replaces it whatever its case, and the one-element list shows that the default is not sent
// beside it.
TEST_F(RelayTest, SendsTheBodyAsCompactJson) {
  const struct {
    const char* method;
    Json headers;
    const char* content_type;
  } cases[] = {
      {"POST", nullptr, "application/json"},
      {"put", Json::object(), "application/json"},
      {"DELETE", {{"content-type", "text/plain"}}, "text/plain"},
  };
  for (const auto& c : cases) {
    const Json body = {{"url", "https://x.example/v?id=1"}, {"n", 2}, {"list", {1, "two"}}};
    relay_body({{"method", c.method}, {"path", "/json"}, {"body", body}, {"headers", c.headers}});
    const auto seen = server_.last_request();
    EXPECT_EQ(seen.body, body.dump()) << c.method;
    EXPECT_EQ(seen.header_values("Content-Type"), std::vector<std::string>{c.content_type}) << c.method;
  }
}

TEST_F(RelayTest, GetCarriesItsBodyToo) {
  const Json body = {{"query", "cats"}};
  relay_body({{"method", "GET"}, {"path", "/json"}, {"body", body}});
  const auto seen = server_.requests().front();
  EXPECT_EQ(seen.method, "GET");
  // The compact text {"query":"cats"} is 16 bytes, so the header must say 16; spaces in the JSON
  // would change the count.
  EXPECT_EQ(seen.header("Content-Length"), std::to_string(body.dump().size()));
  EXPECT_EQ(seen.header("Content-Type"), "application/json");
}

// libcurl asks for a 100 Continue before a body over 1 MiB and then waits up to a second for it;
// without the Expect header it sends the body at once.
TEST_F(RelayTest, LargeBodyGoesWithoutWaitingForContinue) {
  // 2 << 20 is 2,097,152 characters, well over the 1 MiB from which libcurl would add Expect.
  const Json body = {{"blob", std::string(2 << 20, 'b')}};
  relay_body({{"method", "POST"}, {"path", "/json"}, {"body", body}});
  const auto seen = server_.last_request();
  EXPECT_FALSE(seen.has_header("Expect"));
  EXPECT_EQ(seen.body.size(), body.dump().size());
}

// ".." is refused anywhere in the text, even in a query such as name=a..b. Methods are accepted in
// any case elsewhere, but are not trimmed, so " GET" is refused.
TEST_F(RelayTest, RefusesBadPathsAndMethodsWithoutSending) {
  const struct {
    const char* method;
    const char* path;
    const char* sentence;
  } cases[] = {
      {"GET", "", "That request path is not allowed."},
      {"GET", "api/x", "That request path is not allowed."},
      {"GET", "//127.0.0.1/json", "That request path is not allowed."},
      {"GET", "/a/../json", "That request path is not allowed."},
      {"PATCH", "/x?name=a..b", "That request path is not allowed."},  // the path sentence wins
      {"PATCH", "/json", "That request method is not allowed."},
      {"HEAD", "/json", "That request method is not allowed."},
      {"OPTIONS", "/json", "That request method is not allowed."},
      {" GET", "/json", "That request method is not allowed."},
  };
  for (const auto& c : cases) {
    const CommandResult result = relay({{"method", c.method}, {"path", c.path}});
    EXPECT_FALSE(result.ok) << c.method << " " << c.path;
    EXPECT_EQ(result.error, c.sentence) << c.method << " " << c.path;
  }
  // The sentences alone would not show when the refusal came; an empty request list proves that
  // nothing reached the server.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(RelayTest, UnbuildableHeadersFailWithoutSending) {
  // A header name may not contain a space, and a line break in a value would start a header line
  // of its own.
  for (const Json& headers : {Json{{"Bad Name", "x"}}, Json{{"X-Note", "line\r\nInjected: yes"}}}) {
    const CommandResult result = relay({{"method", "GET"}, {"path", "/json"}, {"headers", headers}});
    EXPECT_EQ(result.error, kIncomplete) << headers.dump();
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(RelayTest, AnswersOfEveryShape) {
  const auto text = [](const std::string& body, const std::string& type) {
    return Json{{"method", "GET"}, {"path", "/text?body=" + url_escape(body) + "&type=" + url_escape(type)}};
  };
  EXPECT_EQ(relay_body(text("[1,2]", "application/json")), Json::array({1, 2}));
  // relay_body returns null for a failed call as well, but its EXPECT_TRUE has then already failed
  // the test, so the two cannot be confused.
  EXPECT_EQ(relay_body(text("null", "application/json")), nullptr);
  // A body of nothing but whitespace becomes an empty object, not a parse error or a raw string.
  EXPECT_EQ(relay_body(text(" \n \r\n", "text/plain")), Json::object());
  const std::string html = "<html><body>502 Bad Gateway</body></html>";
  EXPECT_EQ(relay_body(text(html, "text/html")), (Json{{"raw", html}}));
  // This is valid JSON, but nested 200 deep. It comes back as raw text, so the relay's nesting
  // limit lies below 200.
  EXPECT_EQ(relay_body(text(std::string(200, '[') + std::string(200, ']'), "application/json")),
            (Json{{"raw", std::string(200, '[') + std::string(200, ']')}}));
}

// An HTTP error status is still a successful call: ok stays true and the page reads the status
// itself. Only a transport failure gives an error sentence.
TEST_F(RelayTest, ErrorStatusesComeBackAsAnswers) {
  EXPECT_EQ(relay_body({{"method", "GET"}, {"path", "/status/401"}}, 401), (Json{{"error", "nope"}}));
  EXPECT_EQ(relay_body({{"method", "GET"}, {"path", "/status/500"}}, 500), (Json{{"error", "nope"}}));
  const CommandResult no_content = relay({{"method", "GET"}, {"path", "/status/204"}});
  EXPECT_EQ(no_content.value.dump(), R"({"status":204,"body":{}})");
}

TEST_F(RelayTest, DecodesByCharsetLabel) {
  // Byte 0x80 comes back as the euro sign because the label iso-8859-1 stands for windows-1252; in
  // strict Latin-1 it would be a control character.
  EXPECT_EQ(relay_body({{"method", "GET"}, {"path", "/latin1"}}), (Json{{"price", "\u20AC 5"}, {"name", "Jos\u00E9"}}));
}

TEST_F(RelayTest, DecodesGzipBodies) {
  const Json body = relay_body({{"method", "GET"}, {"path", "/gzip"}});
  EXPECT_EQ(body["items"], std::string(50000, 'x'));
}

TEST_F(RelayTest, FollowsTenRedirectsButNotEleven) {
  // /hops/10 takes ten redirects, so eleven requests in all; /hops/11 needs one redirect more than
  // the limit.
  EXPECT_EQ(relay_body({{"method", "GET"}, {"path", "/hops/10"}}), (Json{{"arrived", true}}));
  const CommandResult result = relay({{"method", "GET"}, {"path", "/hops/11"}});
  EXPECT_EQ(result.error, kIncomplete);
}

TEST_F(RelayTest, DeadlineCoversTheBody) {
  const auto start = std::chrono::steady_clock::now();
  // A timeout of 0 is raised to one second. The head arrives at once, so a deadline that covered
  // only the wait for the head would leave this call hanging on the body.
  const CommandResult result = relay({{"method", "GET"}, {"path", "/slow-body"}, {"timeoutMs", 0}});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.error, kTooLong);
  EXPECT_LT(elapsed, 2500ms);  // the 1-second floor, not the stalled body
}

TEST_F(RelayTest, RefusedConnectionIsUnreachable) {
  Backend nowhere("http://127.0.0.1:" + std::to_string(quarn::test::unused_port()));
  const CommandResult result = nowhere.call("http_json", {{"method", "GET"}, {"path", "/json"}});
  EXPECT_EQ(result.error, kUnreachable);
}

// The first two replies end before the blank line that closes the head. The third promises 100
// bytes and sends five. The last sends all of its 9 bytes, so its length is right and only the
// unpacking fails.
TEST(RelayBrokenPeer, BreakBeforeTheHeadIsUnreachableAfterItIncomplete) {
  const struct {
    const char* reply;
    const char* sentence;
  } cases[] = {
      {"", kUnreachable},
      {"HTTP/1.1 200 OK\r\nContent-Le", kUnreachable},
      {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":", kIncomplete},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 9\r\n\r\nnot gzip!", kIncomplete},
  };
  for (const auto& c : cases) {
    // Closing after the answer is what ends the short replies; on an open connection the client
    // would wait for the rest until its deadline.
    test::RawHttpServer peer([&](const std::string&) { return std::string(c.reply); }, test::AfterAnswer::close);
    Backend backend(peer.origin());
    EXPECT_EQ(backend.call("http_json", {{"method", "GET"}, {"path", "/x"}}).error, c.sentence) << c.reply;
  }
}

TEST_F(RelayTest, SequentialCallsShareOneConnection) {
  // ASSERT stops at the first failed call, so the counts below are checked only after all 100
  // succeeded.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(relay({{"method", "GET"}, {"path", "/json"}}).ok);
  EXPECT_EQ(server_.requests().size(), 100u);
  EXPECT_EQ(server_.connection_count(), 1u);
}

}  // namespace
}  // namespace quarn
