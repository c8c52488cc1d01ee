#pragma once
// A finished run's notice: a Windows toast where Windows shows the program's toasts (toast.h),
// otherwise a notification-area balloon, which Windows 10 and later show as a toast under the
// program's name and which needs no Start-menu shortcut. A click on either arrives at the window as
// kNoticeMessage with NIN_BALLOONUSERCLICK.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

#include "shell/win32/toast.h"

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

class Notice {
 public:
  // The COM apartment of the window's thread must be open already: the toast's classes need it.
  Notice(HWND window, HICON icon);

  NoticeChannel channel() const { return toast_.channel(); }
  void show(const std::string& title, const std::string& body);

 private:
  NoticeIcon balloon_;
  Toast toast_;
};

}  // namespace quarn::shell::win32
