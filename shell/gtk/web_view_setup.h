#pragma once
// How the program's web view is set up: its context (profile folders, the web process sandbox, cache
// model, automation), its settings, and the hand-over of the view to a WebDriver session. The
// start-up benchmark's bare window uses the same setup, so the two differ only in the page they show.
#include <webkit2/webkit2.h>

namespace quarn::shell {

// A context whose profile lives in the program's XDG data and cache folders and whose web processes
// run sandboxed; make it before any web view. Owned by the caller.
WebKitWebContext* make_context(bool automation);
// The view's settings; `mock_capture` offers a fake camera and microphone (tests only). Owned by the caller.
WebKitSettings* make_settings(bool mock_capture);
// Answers a WebDriver session on `context` with `view` instead of a new view.
void hand_view_to_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace quarn::shell
