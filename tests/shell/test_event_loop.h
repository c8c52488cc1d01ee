#pragma once
// The tests' own main loop for the portable shell: work handed to the main thread waits in a queue
// until the test runs it, as a platform's event loop would.
#include <chrono>
#include <functional>

namespace quarn::shell::testing {

// Runs the queued main-thread work until `done` holds or `limit` passes; returns done().
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace quarn::shell::testing
