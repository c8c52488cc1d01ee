/*
 * Writes each line to standard output under one mutex shared by callers.
 */
#include "console.h"

#include <iostream>
#include <mutex>

namespace devservice {

void console_line(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cout << line << std::endl;
}

}  // namespace devservice
