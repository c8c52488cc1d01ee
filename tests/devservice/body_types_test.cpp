// Every member the service reads from a JSON request body, sent with a type it does not take, is
// refused with a 400 and one sentence naming it: never a 500, and never quietly read as some other value.
#include <gtest/gtest.h>

#include <vector>

#include "service_session.h"

namespace quarn::test {
namespace {

// What a member accepts. A whole must have no fraction, so 1.5 is wrong for it but not for a
// number; text_or_whole takes a string or an integer.
enum class Kind { text, whole, number, flag, object, text_list, text_or_whole };

// Values of every JSON type but the one `kind` takes.
std::vector<Json> wrong_values(Kind kind, bool null_allowed) {
  std::vector<Json> values;
  switch (kind) {
    case Kind::text:
      values = {7, true, Json::object(), Json::array()};
      break;
    case Kind::whole:
      // The string of digits is here because a lenient reader would turn it into 5, and 1.5
      // because one would cut it to 1. Both must be refused, not converted.
      values = {"5", true, 1.5, Json::object(), Json::array()};
      break;
    case Kind::number:
      values = {"1", true, Json::object(), Json::array()};
      break;
    case Kind::flag:
      // 1 and the word true are the values most easily mistaken for a flag.
      values = {1, "true", Json::object(), Json::array()};
      break;
    case Kind::object:
      values = {"PK", 1, true, Json::array()};
      break;
    case Kind::text_list:
      // The last value is an array, as wanted, but holds a number. It is refused only if the
      // service looks at the elements as well as at the outer type.
      values = {"PK", 1, Json::object(), Json::array({7})};
      break;
    case Kind::text_or_whole:
      // 4294968376 is 1080 once squeezed into 32 bits.
      values = {true, 1080.5, Json::object(), Json::array(), uint64_t{4294968376}};
      break;
  }
  // Null counts as one more wrong type unless the row allows it. A text member is thus tried with
  // five values, or with four where null is accepted.
  if (!null_allowed) values.emplace_back(nullptr);
  return values;
}

// One member of one route's body. The name in the refusal is kept apart from the pointer because
// they can differ: /filters/followersMin is called Min followers, and /filters/country is called
// filters.country.
struct Field {
  const char* path;    // the route; /__test/ paths go straight to the controls
  Json body;           // acceptable as it stands
  const char* member;  // a JSON pointer into `body`
  Kind kind;
  const char* called;  // how the refusal names it
  bool null_allowed = false;
};

// These bodies must be valid in full, so that the one member the test replaces is the only reason
// for a refusal. They also have to stand above kFields, which copies them: objects in one source
// file are initialized in the order they are written.
const Json kLogin{{"identifier", "demo"}, {"password", "demo-password"}};
const Json kSendCode{{"purpose", "login"}, {"countryCode", "92"}, {"nationalNumber", "3001234567"}};
const Json kCheckCode{
    {"purpose", "login"}, {"countryCode", "92"}, {"nationalNumber", "3001234567"}, {"code", "123456"}};
const Json kPassword{{"currentPassword", "demo-password"}, {"newPassword", "another-password"}};
// A braced list with a single string becomes an array, so country holds a list with PK in it,
// which is the text list its row expects.
const Json kSearch{{"query", "cooking"},
                   {"sort", "fit"},
                   {"filters", {{"country", {"PK"}}, {"followersMin", 1000}, {"followersMax", 2000000}}}};
const Json kTikTok{{"url", "https://www.tiktok.com/@a/video/1"}, {"speed", 1}};
const Json kArchive{{"url", "https://youtu.be/abc"}, {"option", "original"}, {"quality", "1080"}};
const Json kChannels{{"query", "cooking"}, {"limit", 5}, {"country", "pk"}};
const Json kPrepare{{"videoUrl", "https://www.tiktok.com/@a/video/5"}, {"platform", "tiktok"}, {"prepareId", "p-1"}};
const Json kAccount{{"balance", 100}, {"verified", true}};
// The path is one that no row asks for, so a fault accepted by mistake with this path would not
// answer the requests of later rows.
const Json kFault{{"path", "/api/never-asked"}, {"method", "GET"}, {"times", 1}, {"delayMs", 0}, {"status", 503},
                  {"contentType", ""},          {"drop", ""}};

// Each row is tried with every wrong value of its kind. A member without a row goes untested, so
// one added to a route needs a row here, and a nested member needs the full pointer. The two rows
// ending in true are the ones where null is accepted.
const Field kFields[] = {
    {"/api/auth/login", kLogin, "/identifier", Kind::text, "identifier"},
    {"/api/auth/login", kLogin, "/password", Kind::text, "password"},
    {"/api/auth/whatsapp/send", kSendCode, "/purpose", Kind::text, "purpose"},
    {"/api/auth/whatsapp/send", kSendCode, "/countryCode", Kind::text, "countryCode"},
    {"/api/auth/whatsapp/send", kSendCode, "/nationalNumber", Kind::text, "nationalNumber"},
    {"/api/auth/whatsapp/verify", kCheckCode, "/purpose", Kind::text, "purpose"},
    {"/api/auth/whatsapp/verify", kCheckCode, "/countryCode", Kind::text, "countryCode"},
    {"/api/auth/whatsapp/verify", kCheckCode, "/nationalNumber", Kind::text, "nationalNumber"},
    {"/api/auth/whatsapp/verify", kCheckCode, "/code", Kind::text, "code"},
    {"/api/auth/password", kPassword, "/currentPassword", Kind::text, "currentPassword"},
    {"/api/auth/password", kPassword, "/newPassword", Kind::text, "newPassword"},
    {"/api/v1/discovery/search", kSearch, "/query", Kind::text, "query"},
    {"/api/v1/discovery/search", kSearch, "/sort", Kind::text, "sort"},
    {"/api/v1/discovery/search", kSearch, "/filters", Kind::object, "filters"},
    {"/api/v1/discovery/search", kSearch, "/filters/country", Kind::text_list, "filters.country"},
    {"/api/v1/discovery/search", kSearch, "/filters/followersMin", Kind::number, "Min followers"},
    {"/api/v1/discovery/search", kSearch, "/filters/followersMax", Kind::number, "Max followers"},
    {"/api/download/speed", kTikTok, "/url", Kind::text, "url"},
    {"/api/download/speed", kTikTok, "/speed", Kind::number, "speed"},
    {"/api/archive/download", kArchive, "/url", Kind::text, "url"},
    {"/api/archive/download", kArchive, "/option", Kind::text, "option"},
    {"/api/archive/download", kArchive, "/quality", Kind::text_or_whole, "quality"},
    {"/api/youtube/discover", kChannels, "/query", Kind::text, "query"},
    {"/api/youtube/discover", kChannels, "/limit", Kind::whole, "limit"},
    {"/api/youtube/discover", kChannels, "/country", Kind::text, "country", true},
    {"/tfs/api/transform/prepare", kPrepare, "/videoUrl", Kind::text, "videoUrl"},
    {"/tfs/api/transform/prepare", kPrepare, "/platform", Kind::text, "platform"},
    {"/tfs/api/transform/prepare", kPrepare, "/prepareId", Kind::text, "prepareId", true},
    {"/__test/accounts/demo", kAccount, "/balance", Kind::whole, "balance"},
    {"/__test/accounts/demo", kAccount, "/verified", Kind::flag, "verified"},
    {"/__test/speed", Json{{"factor", 2}}, "/factor", Kind::number, "factor"},
    {"/__test/faults", kFault, "/path", Kind::text, "path"},
    {"/__test/faults", kFault, "/method", Kind::text, "method"},
    {"/__test/faults", kFault, "/times", Kind::whole, "times"},
    {"/__test/faults", kFault, "/delayMs", Kind::whole, "delayMs"},
    {"/__test/faults", kFault, "/status", Kind::whole, "status"},
    {"/__test/faults", kFault, "/contentType", Kind::text, "contentType"},
    {"/__test/faults", kFault, "/drop", Kind::text, "drop"},
};

TEST(DevServiceBodyTypes, EveryMemberOfAnotherTypeIsRefusedWithASentenceNamingIt) {
  DevServiceProcess service;
  ServiceSession session{service};
  // One sign-in serves all rows, so a route that needs a session gets as far as reading the body
  // instead of answering 401.
  session.sign_in("demo");

  for (const Field& field : kFields) {
    for (const Json& value : wrong_values(field.kind, field.null_allowed)) {
      // Every value starts from a fresh copy of the valid body, so exactly one member is wrong at
      // a time and nothing carries over from the value before.
      Json body = field.body;
      body[Json::json_pointer(field.member)] = value;
      const std::string path = field.path;
      Json answer;
      // Control paths skip the session and go straight to the service. Their answer is put into
      // the same shape as the session's, status and body, so the checks below serve both.
      if (path.rfind("/__test/", 0) == 0) {
        const auto control = service.control("POST", path, body);
        answer = Json{{"status", control.status}, {"body", control.body}};
      } else {
        answer = session.request("POST", path, body, Json{{"X-Accepted-Terms", "true"}});
      }
      const std::string sent = path + " " + body.dump();
      EXPECT_EQ(answer["status"], 400) << sent << " -> " << answer.dump();
      // The default is true, so an answer with no ok member fails here as well.
      EXPECT_EQ(answer["body"].value("ok", true), false) << sent;
      const Json error = answer["body"].value("error", Json());
      if (!error.is_string() || error.get<std::string>().empty()) {
        ADD_FAILURE() << "no sentence: " << sent << " -> " << answer.dump();
        // The checks below need a sentence that is not empty, since back() on an empty string is
        // undefined. Moving on to the next value still lets the rest of the table run.
        continue;
      }
      const std::string sentence = error;
      EXPECT_NE(sentence.find(field.called), std::string::npos) << sent << " -> " << sentence;
      EXPECT_EQ(sentence.back(), '.') << sentence;
      // Only a period followed by a space counts as the end of a sentence, so a dotted name such
      // as filters.country does not trip this check.
      EXPECT_EQ(sentence.find(". "), std::string::npos) << "more than one sentence: " << sentence;
    }
  }
}

}  // namespace
}  // namespace quarn::test
