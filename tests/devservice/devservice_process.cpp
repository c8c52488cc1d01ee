/*
 * Runs the service as a child process and turns its output into lines that tests can wait for. The
 * constructor spawns it with standard output on a pipe, starts a reader thread, and blocks until
 * the line that tells the port, from which port_ and origin_ are set. The reader and wait_for_line
 * share lines_ under mutex_, and changed_ announces new lines. control() goes over HTTP instead
 * and needs the port to be known.
 */
#include "devservice_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

extern char** environ;

namespace quarn::test {

DevServiceProcess::DevServiceProcess(std::vector<std::string> extra_args, bool test_controls) {
  std::vector<std::string> args = {QUARN_DEVSERVICE_BIN, "--port", "0"};
  if (test_controls) args.push_back("--test-controls");
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or read would never report the end of output after the
  // child exits and the destructor's join would hang.
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    throw std::runtime_error("could not start quarn-devservice");
  }
  reader_ = std::thread([this, fd = pipe_fds[0]] { read_console(fd); });

  const std::string line = wait_for_line("listening on http://127.0.0.1:");
  std::smatch match;
  if (!std::regex_search(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+))"))) {
    throw std::runtime_error("quarn-devservice did not say where it listens");
  }
  port_ = std::stoi(match[1].str());
  origin_ = "http://127.0.0.1:" + match[1].str();
}

DevServiceProcess::~DevServiceProcess() {
  if (pid_ > 0) {
    // The child has to end before the join, because its exit closes the pipe and lets the reader
    // leave its loop.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (reader_.joinable()) reader_.join();
}

void DevServiceProcess::read_console(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    size_t end;
    // One read may bring several lines or part of one: "a\nb" stores "a" and keeps "b" until its
    // newline comes.
    while ((end = pending.find('\n')) != std::string::npos) {
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(pending.substr(0, end));
      }
      changed_.notify_all();
      pending.erase(0, end + 1);
    }
  }
  close(fd);
}

std::string DevServiceProcess::wait_for_line(const std::string& text, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  std::string found;
  // The search covers the lines stored so far, so one printed before this call is found at once.
  changed_.wait_for(lock, limit, [&] {
    for (const auto& line : lines_) {
      if (line.find(text) != std::string::npos) {
        found = line;
        return true;
      }
    }
    return false;
  });
  return found;
}

DevServiceProcess::Answer DevServiceProcess::control(const std::string& method, const std::string& path,
                                                     const Json& body) const {
  httplib::Client client("127.0.0.1", port_);
  // Methods other than GET and DELETE are sent as POST, and only POST carries the body.
  httplib::Result result = method == "GET"      ? client.Get(path)
                           : method == "DELETE" ? client.Delete(path)
                                                : client.Post(path, body.dump(), "application/json");
  if (!result) throw std::runtime_error("control request failed: " + path);
  // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
  return {result->status, Json::parse(result->body, nullptr, false)};
}

}  // namespace quarn::test
