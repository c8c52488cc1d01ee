#pragma once
// What the page asks of the computer beyond the page itself, answered by the shell's rules rather
// than by WebView2's own prompts and download bar: permissions (shell/permission_rules.h) and
// downloads, which the view never saves on its own.
#include <functional>

#include "shell/permission_rules.h"
#include "shell/win32/webview2_sdk.h"

namespace quarn::shell::win32 {

// Puts the question about `permission` to the user; `answer` is called once, later or at once,
// with whether they allowed it.
using AskUser = std::function<void(Permission permission, std::function<void(bool allowed)> answer)>;

// PermissionRequested: allowed or denied by the rule; a question goes to `ask` while the view waits.
void answer_permission(ICoreWebView2PermissionRequestedEventArgs* args, const AskUser& ask);

// DownloadStarting: cancelled, and handled so that the view shows nothing of it either.
void refuse_download(ICoreWebView2DownloadStartingEventArgs* args);

}  // namespace quarn::shell::win32
