#include "tools/quarn-call/input_lines.h"

#include <iostream>
#include <utility>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quarn::tool {

#ifdef _WIN32

// Windows sends a console program no such signals; the input is simply read to its end.
InputLines::InputLines() = default;
InputLines::~InputLines() = default;

std::optional<std::string> InputLines::next() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

#else

namespace {

sigset_t end_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int end : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, end);
  return set;
}

}  // namespace

// Blocked in this thread, and so in every thread started after it, the signals wait in a
// descriptor that the reader watches beside stdin.
InputLines::InputLines() {
  const sigset_t set = end_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signals_ = signalfd(-1, &set, SFD_CLOEXEC);
}

InputLines::~InputLines() {
  if (signals_ >= 0) ::close(signals_);
}

std::optional<std::string> InputLines::next() {
  for (;;) {
    if (end_signal_ != 0) return std::nullopt;
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (input_ended_) {
      if (pending_.empty()) return std::nullopt;
      return std::exchange(pending_, std::string());
    }
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_, POLLIN, 0}};
    if (poll(ready, signals_ >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      input_ended_ = true;
      continue;
    }
    if ((ready[1].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        end_signal_ = static_cast<int>(info.ssi_signo);
      }
      continue;
    }
    if (ready[0].revents == 0) continue;
    char buffer[65536];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      input_ended_ = true;
    } else {
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }
}

#endif

}  // namespace quarn::tool
