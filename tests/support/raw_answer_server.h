#pragma once
// A raw TCP server on 127.0.0.1 that answers every connection with the same bytes, whatever they
// are, then closes it: the whole HTTP answer is the caller's, status line and head included, and
// the end of the bytes is the end of the answer (unlike RawHttpServer, which keeps a connection
// open for the next request, so that a truncated answer would wait there).
#include <atomic>
#include <string>
#include <thread>

namespace quarn::testing {

class RawAnswerServer {
 public:
  RawAnswerServer();  // binds a free port and listens
  ~RawAnswerServer();
  RawAnswerServer(const RawAnswerServer&) = delete;
  RawAnswerServer& operator=(const RawAnswerServer&) = delete;

  std::string origin() const;  // "http://127.0.0.1:PORT"

  // Answers each connection with `answer` (after reading the request's head) until stop().
  void serve(std::string answer);
  void stop();

 private:
  void answer_one(int connection) const;

  int listener_ = -1;
  int port_ = 0;
  std::string answer_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quarn::testing
