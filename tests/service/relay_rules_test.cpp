// The relay's pure rules: which paths and methods pass, the deadline clamp, the failure sentences.
#include <gtest/gtest.h>

#include "service/json_relay.h"
#include "service/method_name.h"
#include "service/relay_common.h"

namespace quarn {
namespace {

// Tables of inputs run through check_service_path, allowed_method, relay_deadline and
// transport_error_text, with no server or client involved. The first two return an optional that
// is empty on refusal. An accepted path comes back as it was given, while an accepted method comes
// back in upper case.
TEST(ServicePath, AcceptsAndRefuses) {
  const struct {
    const char* path;
    bool allowed;
  } cases[] = {
      {"/", true},
      {"/api/auth/me", true},
      {"/api/v1/discovery/runs/7?sort=fit", true},
      {"/a%2e%2e/b", true},  // escapes are not decoded
      {"/a.b/c.d", true},
      {"", false},
      {"api/x", false},
      {"//host/x", false},
      {"/a/../b", false},
      {"/x?name=a..b", false},
      {"/file..mp4", false},
      {"https://elsewhere.example/x", false},
  };
  for (const auto& c : cases) {
    const auto result = check_service_path(c.path);
    EXPECT_EQ(result.has_value(), c.allowed) << c.path;
    // A refused path holds no value, so the comparison runs just for accepted ones.
    if (result) {
      EXPECT_EQ(*result, c.path);
    }
  }
}

TEST(RequestMethod, UpperCasedByFullUnicodeMapping) {
  const struct {
    const char* given;
    const char* sent;  // nullptr: refused
  } cases[] = {
      {"get", "GET"},        {"Post", "POST"},  {"put", "PUT"},        {"dElEtE", "DELETE"},
      {"po\u017Ft", "POST"},  // long s upper-cases to S
      {"po\uFB06", "POST"},   // the "st" ligature upper-cases to ST
      {"PATCH", nullptr},    {"HEAD", nullptr}, {"OPTIONS", nullptr},  {" GET", nullptr},
      {"GET ", nullptr},     {"", nullptr},     {"g\u00E9t", nullptr}, {"GETS", nullptr},
  };
  for (const auto& c : cases) {
    const auto method = allowed_method(c.given);
    if (c.sent == nullptr) {
      EXPECT_FALSE(method.has_value()) << c.given;
    } else {
      // If a method is wrongly refused, value_or turns the empty result into a readable mismatch
      // instead of reading a value that is not there.
      EXPECT_EQ(method.value_or("<refused>"), c.sent) << c.given;
    }
  }
}

TEST(RelayDeadline, DefaultAndClamp) {
  using std::chrono::milliseconds;
  // No deadline given is different from a deadline of 0: the first yields two minutes, the second
  // is raised to the one-second floor.
  EXPECT_EQ(relay_deadline(std::nullopt), milliseconds(120000));
  // Rows sit on both sides of each bound: 999 rises to 1000 and 1001 stays, 299999 stays and
  // 300001 drops to 300000. UINT64_MAX guards the order of steps: turned into a signed 64-bit
  // count before clamping it would be -1 and end at 1000, not 300000.
  const std::pair<std::uint64_t, long> cases[] = {
      {0, 1000},        {999, 1000},      {1000, 1000},      {1001, 1001},         {299999, 299999},
      {300000, 300000}, {300001, 300000}, {1000000, 300000}, {UINT64_MAX, 300000},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(relay_deadline(given), milliseconds(expected)) << given;
}

TEST(TransportErrorText, ThreeSentences) {
  EXPECT_EQ(transport_error_text(TransportFailure::timeout), "ZOLT Quarn took too long to answer. Retry.");
  EXPECT_EQ(transport_error_text(TransportFailure::unreachable),
            "Could not reach ZOLT Quarn. Check your connection and retry.");
  EXPECT_EQ(transport_error_text(TransportFailure::incomplete), "ZOLT Quarn could not complete that request. Retry.");
}

}  // namespace
}  // namespace quarn
