#pragma once
#include <functional>

// The Windows side of shell/event_loop.h. Work for the main thread goes to a message-only window
// rather than to the thread's queue: a modal loop (a message box) dispatches window messages but
// drops thread messages.
namespace quarn::shell::win32 {

// Creates that window; on the main thread, before anything hands work to it.
bool start_event_loop();

// Runs `task` on the main thread once the message in hand is done, even when called from there: for
// work that must not run inside the caller (a message box inside a WebView2 event).
void post_task(std::function<void()> task);

// Runs the message loop until quit_event_loop; returns the exit code it was given.
int run_event_loop();

}  // namespace quarn::shell::win32
