// The finished-run notice on Windows: which way it goes, and the way it takes under Wine, where the
// toast's classes cannot be activated.
#include <gtest/gtest.h>

#include "shell/win32/notice.h"
#include "shell/win32/toast.h"

namespace quarn::shell::win32 {
namespace {

TEST(NoticeChannel, TakesTheToastOnlyWhenWindowsShowsIt) {
  struct Case {
    const char* what;
    HRESULT opened;
    HRESULT setting_read;
    bool enabled;
    NoticeChannel expected;
  };
  const Case cases[] = {
      {"a shortcut with the program's id is installed", S_OK, S_OK, true, NoticeChannel::kToast},
      {"no shortcut, or toasts turned off", S_OK, S_OK, false, NoticeChannel::kBalloon},
      // A setting that could not be read never counts as on, whatever came back.
      {"the setting could not be read", S_OK, E_FAIL, true, NoticeChannel::kBalloon},
      {"no Windows Runtime classes", REGDB_E_CLASSNOTREG, S_OK, true, NoticeChannel::kBalloon},
      {"COM not initialised", CO_E_NOTINITIALIZED, S_OK, true, NoticeChannel::kBalloon},
      {"nothing handed out", E_HANDLE, E_HANDLE, false, NoticeChannel::kBalloon},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_notice_channel(c.opened, c.setting_read, c.enabled), c.expected) << c.what;
  }
}

// A window on a thread with the single-threaded apartment the program's window thread has. It is a
// message-only window: ctest runs Wine without a display, where no other window can be made.
class NoticeUnderWine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"QuarnNoticeTest";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, window_class.lpszClassName, L"notice test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    CoUninitialize();
  }

  HWND window_ = nullptr;
};

TEST_F(NoticeUnderWine, ToastCannotBeActivatedSoItIsNeverTaken) {
  Toast toast(L"Zolt.Quarn.Test", window_, kNoticeMessage, 1, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(toast.channel(), NoticeChannel::kBalloon);
  EXPECT_FALSE(toast.show(L"Download finished", L"report.pdf"));
}

TEST_F(NoticeUnderWine, NoticeFallsBackToTheBalloonAndShowsEveryNotice) {
  Notice notice(window_, LoadIconW(nullptr, IDI_APPLICATION));
  EXPECT_EQ(notice.channel(), NoticeChannel::kBalloon);
  // The first notice adds the icon to the notification area, the next ones reuse it; text longer
  // than the balloon's fields is cut to fit them.
  notice.show("Upload finished", "holiday.mp4 is on ZOLT Quarn");
  notice.show(std::string(300, 'T'), std::string(600, 'b'));
  EXPECT_EQ(notice.channel(), NoticeChannel::kBalloon);
}

}  // namespace
}  // namespace quarn::shell::win32
