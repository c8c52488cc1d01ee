#pragma once
// Guards the body of a callback that GLib, GTK or WebKit calls: an exception must never unwind into
// their C frames (it would end the program in std::terminate). Only exhaustion (memory, threads)
// throws here; the callback then reports it and returns `fallback`, and the program goes on.
#include <glib.h>

#include <exception>
#include <utility>

namespace quarn::shell {

template <typename Result, typename Body>
Result shielded(Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    g_warning("ZOLT Quarn could not finish an event: %s", e.what());
  } catch (...) {
    g_warning("ZOLT Quarn could not finish an event.");
  }
  return fallback;
}

template <typename Body>
void shielded(Body&& body) noexcept {
  shielded(0, [&] {
    std::forward<Body>(body)();
    return 0;
  });
}

}  // namespace quarn::shell
