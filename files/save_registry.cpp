/*
 * Keeps a locked map from each running save's name to its stop handle. begin adds the name, the
 * returned Entry's destructor erases it, and cancel can stop the save in between. An Entry refers
 * back to the registry, which must therefore outlive it.
 */
#include "files/save_registry.h"

#include <algorithm>

namespace quarn {

bool is_save_id(std::string_view id) {
  constexpr std::size_t kMaxSaveIdLength = 64;
  return !id.empty() && id.size() <= kMaxSaveIdLength && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::unique_ptr<SaveRegistry::Entry> SaveRegistry::begin(const std::string& id) {
  auto cancel = std::make_shared<StopSignal>();
  {
    std::lock_guard lock(mutex_);
    // emplace leaves an existing entry alone, so a duplicate name gets nullptr and the running
    // save keeps its own handle.
    if (!running_.emplace(id, cancel).second) return nullptr;
  }
  return std::unique_ptr<Entry>(new Entry(*this, id, std::move(cancel)));
}

void SaveRegistry::cancel(std::string_view id) {
  StopHandle cancel;
  {
    std::lock_guard lock(mutex_);
    const auto running = running_.find(id);
    if (running == running_.end()) return;
    cancel = running->second;
  }
  // Outside the lock: stopping wakes the transfer, which may end and release its name at once.
  cancel->stop();
}

SaveRegistry::Entry::~Entry() {
  std::lock_guard lock(registry_.mutex_);
  registry_.running_.erase(id_);
}

}  // namespace quarn
