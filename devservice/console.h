#pragma once
// Lines for the person running the service; whole lines, flushed at once, never interleaved.
#include <string>

namespace devservice {

void console_line(const std::string& line);

}  // namespace devservice
