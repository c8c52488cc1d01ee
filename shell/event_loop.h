#pragma once
// What the portable shell code needs from the platform's event loop. Each platform folder
// implements it.
#include <functional>

namespace quarn::shell {

// Runs `task` on the main thread: at once when called there, otherwise from the event loop.
// The task is also destroyed there, so it may own references to main-thread objects.
void on_main_thread(std::function<void()> task);

// Ends the event loop; the program then winds down and exits.
void quit_event_loop();

}  // namespace quarn::shell
