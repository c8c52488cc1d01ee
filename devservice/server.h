#pragma once
// The stand-in ZOLT Quarn service: binds to loopback, wires every route and runs until stopped.
#include <memory>
#include <string>

#include <httplib.h>

#include "options.h"

namespace devservice {

struct ServiceState;

class DevServer {
 public:
  explicit DevServer(Options options);
  ~DevServer();
  // Binds 127.0.0.1 on the configured port (0: a free one); false with the problem in `problem`.
  bool bind(std::string& problem);
  int port() const { return port_; }
  void run();   // serves until stop()
  void stop();  // safe from another thread

 private:
  std::unique_ptr<ServiceState> state_;
  httplib::Server server_;
  int port_ = 0;
};

}  // namespace devservice
