// Permissions and downloads the page asks for, answered by the shell instead of WebView2's prompts,
// against stand-ins for the SDK's event arguments.
#include "shell/win32/page_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_webview2.h"

namespace quarn::shell::win32 {
namespace {

using testing::FakePermissionArgs;
using testing::make;

constexpr auto kAllow = COREWEBVIEW2_PERMISSION_STATE_ALLOW;
constexpr auto kDeny = COREWEBVIEW2_PERMISSION_STATE_DENY;

// Each case sends one request through answer_permission on fresh arguments. The callback stores
// done instead of calling it, so the state can be read before the user's answer as well as after.
// For the microphone from the bare origin: one question, kDeny with 0 completions, then
// answer(true) gives 1 completion and kAllow.
TEST(PagePermissions, TheShellsRuleAnswersAndOnlyTheOwnPagesMediaIsAskedFor) {
  struct Case {
    const char* what;
    std::wstring uri;
    COREWEBVIEW2_PERMISSION_KIND kind;
    std::optional<bool> user_says;  // the user's answer, when they are asked
    COREWEBVIEW2_PERMISSION_STATE state;
  };
  const Case cases[] = {
      {"the camera, allowed", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, true, kAllow},
      {"the camera, refused", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, false, kDeny},
      {"the microphone, from the bare origin", L"zolt-quarn://app", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, true,
       kAllow},
      {"the camera, from elsewhere", L"https://example.com/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, std::nullopt, kDeny},
      {"a host that only begins like the program's", L"zolt-quarn://app.example.com",
       COREWEBVIEW2_PERMISSION_KIND_CAMERA, std::nullopt, kDeny},
      {"playing media", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY, std::nullopt, kAllow},
      {"notifications", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, std::nullopt, kDeny},
      {"the location", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, std::nullopt, kDeny},
      {"reading the clipboard", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, std::nullopt, kDeny},
      {"files on disk", L"zolt-quarn://app/", COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE, std::nullopt, kDeny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto args = make<FakePermissionArgs>(c.uri, c.kind);
    std::vector<Permission> asked;
    std::function<void(bool)> answer;
    answer_permission(args.Get(), [&](Permission permission, std::function<void(bool)> done) {
      // A list rather than a flag, so asking twice for one request fails the size check.
      asked.push_back(permission);
      answer = std::move(done);
    });
    EXPECT_EQ(asked.size(), c.user_says ? 1u : 0u);
    if (c.user_says) {
      // The view waits for the answer, which counts only once it is given; until then it is no.
      EXPECT_EQ(args->state, kDeny);
      // Completing now would let the request go on with the provisional refusal, before the user
      // has answered.
      EXPECT_EQ(args->deferral->completions, 0);
      // Calling an empty std::function would throw, so a missing callback ends the test here.
      ASSERT_TRUE(answer);
      answer(*c.user_says);
      EXPECT_EQ(args->deferral->completions, 1);
    } else {
      // Decided within the call, so there is no wait to end: the state below is already final.
      EXPECT_EQ(args->deferral->completions, 0);
    }
    EXPECT_EQ(args->state, c.state);
  }
}

// The flags begin FALSE, so both must have been set by refuse_download: cancel stops the download,
// and handled keeps WebView2's own download dialog from showing.
TEST(PageDownloads, NothingIsSavedBehindTheProgramsBack) {
  const auto args = make<testing::FakeDownloadArgs>();
  refuse_download(args.Get());
  EXPECT_TRUE(args->cancel);
  EXPECT_TRUE(args->handled);
}

}  // namespace
}  // namespace quarn::shell::win32
