#pragma once
// The lines quarn-call reads from stdin, ending early when the tool is told to end.
#include <optional>
#include <string>

namespace quarn::tool {

class InputLines {
 public:
  // From here on, being told to end (SIGTERM, SIGINT, SIGHUP on Linux) no longer kills the tool
  // outright: it ends the input instead, so that the tool takes its ordinary way out. Made before
  // any thread starts, so that every thread leaves the signal to this reader.
  InputLines();
  ~InputLines();
  InputLines(const InputLines&) = delete;
  InputLines& operator=(const InputLines&) = delete;

  // The next line without its end; nullopt at the end of the input or once told to end.
  std::optional<std::string> next();
  // The signal that ended the input; 0 when the input simply ended.
  int end_signal() const { return end_signal_; }

 private:
  std::string pending_;
  bool input_ended_ = false;
  int end_signal_ = 0;
  int signals_ = -1;
};

}  // namespace quarn::tool
