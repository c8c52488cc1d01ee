/*
 * Shows a notice by one of two routes: the toast when its channel reads as available and it
 * accepts the text, otherwise a balloon on the notification-area icon. Both are set up with the
 * same window, message and icon id, so the window needs just one handler for clicks.
 */
#include "shell/win32/notice.h"

#include <algorithm>

#include "shell/app_config.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

// The notification-area icon's id, which comes back with its messages as their wparam.
constexpr UINT kNoticeIconId = 1;

template <std::size_t N>
void copy_text(wchar_t (&into)[N], const std::wstring& text) {
  // One element is kept for the terminator, so longer text is cut: a 70-unit title in the 64-unit
  // szInfoTitle keeps its first 63.
  const std::size_t size = std::min(text.size(), N - 1);
  std::copy_n(text.c_str(), size, into);
  into[size] = L'\0';
}

}  // namespace

NoticeIcon::NoticeIcon(HWND window, HICON icon) {
  data_.cbSize = sizeof data_;
  data_.hWnd = window;
  data_.uID = kNoticeIconId;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = kNoticeMessage;
  data_.hIcon = icon;
  copy_text(data_.szTip, widen(kProductName));
}

NoticeIcon::~NoticeIcon() {
  if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
}

// The icon joins the notification area with the first notice only, and stays for the others.
void NoticeIcon::show(const std::string& title, const std::string& body) {
  if (!added_) added_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
  if (!added_) return;
  // Working on a copy leaves data_ as the constructor filled it, still fit to name the icon for
  // NIM_DELETE.
  NOTIFYICONDATAW notice = data_;
  notice.uFlags = NIF_INFO;
  notice.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
  copy_text(notice.szInfoTitle, widen(title));
  copy_text(notice.szInfo, widen(body));
  Shell_NotifyIconW(NIM_MODIFY, &notice);
}

Notice::Notice(HWND window, HICON icon)
    : balloon_(window, icon),
      toast_(widen(kAppId), window, kNoticeMessage, kNoticeIconId, MAKELPARAM(NIN_BALLOONUSERCLICK, 0)) {}

void Notice::show(const std::string& title, const std::string& body) {
  if (toast_.channel() == NoticeChannel::kToast && toast_.show(widen(title), widen(body))) return;
  balloon_.show(title, body);
}

}  // namespace quarn::shell::win32
