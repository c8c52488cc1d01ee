#pragma once
// A finished run's notice: a notification-area balloon, which Windows 10 and later show as a toast
// under the program's name. It needs no Start-menu shortcut and no COM activation to come back: a
// click arrives at the window as kNoticeMessage with NIN_BALLOONUSERCLICK.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

namespace quarn::shell::win32 {

inline constexpr UINT kNoticeMessage = WM_APP + 10;

class NoticeIcon {
 public:
  explicit NoticeIcon(HWND window, HICON icon);
  ~NoticeIcon();
  NoticeIcon(const NoticeIcon&) = delete;
  NoticeIcon& operator=(const NoticeIcon&) = delete;

  void show(const std::string& title, const std::string& body);

 private:
  NOTIFYICONDATAW data_{};
  bool added_ = false;
};

}  // namespace quarn::shell::win32
