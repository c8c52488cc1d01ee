#pragma once
// The saves in flight that the page named, so that it can cancel one by its name. A name is held
// only while its save runs: cancelling a name that is not running (not started yet, finished,
// already cancelled, never used) changes nothing.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "service/stop_signal.h"

namespace quarn {

// What the page may name a save: 1 to 64 ASCII letters, digits and "-".
bool is_save_id(std::string_view id);

class SaveRegistry {
 public:
  // Holds a name for as long as its save runs; the save's transfer ends when `cancel` is set.
  class Entry {
   public:
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry();

    const StopHandle& cancel() const { return cancel_; }
    bool cancelled() const { return cancel_->stopped(); }

   private:
    friend class SaveRegistry;
    Entry(SaveRegistry& registry, std::string id, StopHandle cancel)
        : registry_(registry), id_(std::move(id)), cancel_(std::move(cancel)) {}

    SaveRegistry& registry_;
    std::string id_;
    StopHandle cancel_;
  };

  // Starts holding `id`; nullptr when a save of that name is running already.
  std::unique_ptr<Entry> begin(const std::string& id);

  // Ends the running save named `id`, if there is one.
  void cancel(std::string_view id);

 private:
  std::mutex mutex_;
  std::map<std::string, StopHandle, std::less<>> running_;
};

}  // namespace quarn
