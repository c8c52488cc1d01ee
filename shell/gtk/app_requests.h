#pragma once
// The program's own origin, "zolt-quarn://app/", on WebKitGTK: its requests go to the engine, which
// answers with an embedded file or takes a raw chunk. Nothing is read from disk or the network.
#include <webkit2/webkit2.h>

#include <cstddef>

#include "shell/engine_base.h"

namespace quarn::shell {

class AppRequests {
 public:
  explicit AppRequests(EngineBase& engine) : engine_(engine) {}

  // Registers the scheme on `context` as a secure origin (the camera needs a secure context).
  void register_on(WebKitWebContext* context);

  // Answers a request this scheme handed to the engine.
  static void serve(Exchange& request, WebResponse response);
  // Reads the body of a request this scheme handed to the engine.
  static void read_body(Exchange& request, std::size_t limit, BodySink done);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);

  EngineBase& engine_;
};

}  // namespace quarn::shell
