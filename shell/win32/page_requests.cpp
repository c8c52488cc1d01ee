#include "shell/win32/page_requests.h"

#include <utility>

#include "shell/url_rules.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

Permission permission_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return Permission::camera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return Permission::microphone;
    case COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY:
      return Permission::autoplay;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return Permission::notifications;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return Permission::geolocation;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return Permission::clipboard_read;
    default:
      return Permission::other;
  }
}

COREWEBVIEW2_PERMISSION_STATE state_for(bool allowed) {
  return allowed ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY;
}

}  // namespace

void answer_permission(ICoreWebView2PermissionRequestedEventArgs* args, const AskUser& ask) {
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  LPWSTR uri = nullptr;
  args->get_PermissionKind(&kind);
  const std::string origin = SUCCEEDED(args->get_Uri(&uri)) ? take_co_string(uri) : std::string();
  const Permission permission = permission_of(kind);
  // The view names the requesting origin, which may come without the path's "/".
  const bool own_page = is_app_uri(origin) || is_app_uri(origin + "/");
  const PermissionAnswer answer = permission_answer(permission, own_page);
  if (answer != PermissionAnswer::ask_user) {
    args->put_State(state_for(answer == PermissionAnswer::allow));
    return;
  }
  // The question is put outside the event (a message box inside it would run a nested message loop
  // in the middle of WebView2's own call), so the view waits on a deferral until it is answered.
  // Until then the request stands denied, which is also its answer if no deferral can be had.
  args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) return;
  ask(permission, [held = ComPtr<ICoreWebView2PermissionRequestedEventArgs>(args), deferral](bool allowed) {
    held->put_State(state_for(allowed));
    deferral->Complete();
  });
}

void refuse_download(ICoreWebView2DownloadStartingEventArgs* args) {
  args->put_Cancel(TRUE);
  args->put_Handled(TRUE);
}

}  // namespace quarn::shell::win32
