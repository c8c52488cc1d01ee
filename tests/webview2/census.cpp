/*
 * Keeps process-wide counts of live objects by kind and of registered handlers, and a list of
 * broken rules. One mutex guards all three, so calls may come from different threads. A fault is
 * kept for the report and also sent to the host at once.
 */
#include "census.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "link.h"

namespace quarn::webview2_standin {

namespace {

std::mutex lock;
std::map<std::string, long> live;
long handlers = 0;
std::vector<std::string> faults;
// Atomic because check_thread reads it without the lock; while it is 0, no thread is set and every
// caller passes.
std::atomic<DWORD> ui_thread{0};

}  // namespace

void Census::born(const char* kind) {
  const std::lock_guard held(lock);
  ++live[kind];
}

void Census::died(const char* kind) {
  const std::lock_guard held(lock);
  --live[kind];
}

void Census::handler_added() {
  const std::lock_guard held(lock);
  ++handlers;
}

void Census::handler_removed() {
  const std::lock_guard held(lock);
  --handlers;
}

void Census::fault(const std::string& what) {
  {
    // The lock ends with this block: the mutex is not recursive, so a send that led back here
    // would otherwise lock it twice.
    const std::lock_guard held(lock);
    faults.push_back(what);
  }
  Link::send({{"op", "fault"}, {"what", what}});
}

void Census::set_ui_thread(DWORD thread) { ui_thread = thread; }

void Census::check_thread(const char* call) {
  if (ui_thread != 0 && GetCurrentThreadId() != ui_thread) fault(std::string(call) + " was called off the UI thread");
}

std::string Census::report() {
  const std::lock_guard held(lock);
  nlohmann::json alive = nlohmann::json::object();
  for (const auto& [kind, count] : live) {
    // A kind back at 0 is left out; one more death than births shows as -1.
    if (count != 0) alive[kind] = count;
  }
  return nlohmann::json{{"live", alive}, {"handlers", handlers}, {"faults", faults}}.dump();
}

void Census::write() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"QUARN_STANDIN_CENSUS", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  FILE* file = _wfopen(path, L"wb");
  if (!file) return;
  const std::string text = report();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

}  // namespace quarn::webview2_standin
