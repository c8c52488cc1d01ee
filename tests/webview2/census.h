#pragma once
// What the stand-in checks of its host program, as WebView2 requires it: every object it handed out
// released by the end, each deferral completed exactly once and on the UI thread, no handler left
// registered, and no call from a thread other than the UI thread. Findings go to the host as they
// happen, and the whole census is written when the program ends.
#include <windows.h>

#include <atomic>
#include <string>

namespace quarn::webview2_standin {

// Counts the objects of one kind alive now.
class Census {
 public:
  static void born(const char* kind);
  static void died(const char* kind);
  static void handler_added();
  static void handler_removed();
  // A rule the program broke: `what` in a sentence.
  static void fault(const std::string& what);
  // The UI thread, where every call must come from.
  static void set_ui_thread(DWORD thread);
  // Records a fault unless the caller is on the UI thread; `call` names the method.
  static void check_thread(const char* call);
  // The census as JSON text: {"live": {kind: count}, "handlers": n, "faults": [...]}.
  static std::string report();
  // Writes the report to the file QUARN_STANDIN_CENSUS names, if it does.
  static void write();
};

// One counted object: a member of every class the stand-in hands out.
class Counted {
 public:
  explicit Counted(const char* kind) : kind_(kind) { Census::born(kind_); }
  ~Counted() { Census::died(kind_); }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  const char* kind_;
};

}  // namespace quarn::webview2_standin
