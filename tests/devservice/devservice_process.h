#pragma once
// The stand-in service as a child process on a free port, with its console lines and the
// /__test/ controls at hand.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace quarn::test {

using Json = nlohmann::ordered_json;

class DevServiceProcess {
 public:
  // Starts quarn-devservice --port 0 (with --test-controls unless told otherwise) plus `extra_args`, and
  // waits until it listens.
  explicit DevServiceProcess(std::vector<std::string> extra_args = {}, bool test_controls = true);
  ~DevServiceProcess();  // SIGTERM, then wait
  DevServiceProcess(const DevServiceProcess&) = delete;
  DevServiceProcess& operator=(const DevServiceProcess&) = delete;

  const std::string& origin() const { return origin_; }
  int port() const { return port_; }

  // Waits up to `limit` for a console line containing `text` and returns it (empty if none came).
  std::string wait_for_line(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));

  // A /__test/ control request; the answer's status and JSON body.
  struct Answer {
    int status = 0;
    Json body;
  };
  Answer control(const std::string& method, const std::string& path, const Json& body = Json::object()) const;

 private:
  void read_console(int fd);

  pid_t pid_ = -1;
  int port_ = 0;
  std::string origin_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

}  // namespace quarn::test
