#pragma once
#include <functional>

namespace quarn::shell {

// Runs `task` on the GTK main thread: at once when called there, otherwise from the main loop.
// The task is also destroyed there, so it may own references to main-thread objects.
void on_main_thread(std::function<void()> task);

}  // namespace quarn::shell
