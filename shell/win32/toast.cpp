/*
 * Joins the toaster's C calls to the choice between toast and balloon: a failed step or a null
 * toaster ends as the balloon or as false.
 */
#include "shell/win32/toast.h"

namespace quarn::shell::win32 {

NoticeChannel choose_notice_channel(HRESULT opened, HRESULT setting_read, bool enabled) {
  return SUCCEEDED(opened) && SUCCEEDED(setting_read) && enabled ? NoticeChannel::kToast : NoticeChannel::kBalloon;
}

Toast::Toast(const std::wstring& app_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    : opened_(quarn_toaster_open(app_id.c_str(), window, message, wparam, lparam, &toaster_)) {}

Toast::~Toast() { quarn_toaster_close(toaster_); }

NoticeChannel Toast::channel() const {
  BOOL enabled = FALSE;
  // Without a toaster, E_HANDLE stands in for a failed reading, so the choice falls to the
  // balloon.
  const HRESULT setting_read = toaster_ ? quarn_toaster_enabled(toaster_, &enabled) : E_HANDLE;
  return choose_notice_channel(opened_, setting_read, enabled != FALSE);
}

bool Toast::show(const std::wstring& title, const std::wstring& body) {
  return toaster_ && SUCCEEDED(quarn_toaster_show(toaster_, title.c_str(), body.c_str()));
}

}  // namespace quarn::shell::win32
