#pragma once
// A finished run's notice as a Windows toast. Windows shows a desktop program's toasts only when a
// Start-menu shortcut carries the program's AppUserModelID (the installer writes one); without it,
// or without the Windows Runtime (Wine), the notice takes the notification-area balloon instead.
#include <windows.h>

#include <string>

#include "shell/win32/toast_winrt.h"

namespace quarn::shell::win32 {

enum class NoticeChannel { kToast, kBalloon };

// The toast only when its classes could be activated and Windows reads back that it shows the
// program's toasts; a setting that could not be read counts as turned off.
NoticeChannel choose_notice_channel(HRESULT opened, HRESULT setting_read, bool enabled);

class Toast {
 public:
  // A click on a toast posts (message, wparam, lparam) to the window, as the balloon's click does.
  Toast(const std::wstring& app_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  ~Toast();
  Toast(const Toast&) = delete;
  Toast& operator=(const Toast&) = delete;

  // Asked at each notice: the user can turn the program's toasts off and on while it runs.
  NoticeChannel channel() const;
  // False when Windows refused the toast.
  bool show(const std::wstring& title, const std::wstring& body);

 private:
  HRESULT opened_;
  QuarnToaster* toaster_ = nullptr;
};

}  // namespace quarn::shell::win32
