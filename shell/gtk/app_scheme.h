#pragma once
// The program's own origin, "zolt-quarn://app/": the embedded front end, and the bridge's chunk
// endpoint. Nothing is read from disk or the network.
#include <webkit2/webkit2.h>

#include <string>

namespace quarn::shell {

class CommandRouter;

class AppScheme {
 public:
  AppScheme(CommandRouter& router, std::string content_policy);

  // Registers the scheme on `context` as a secure origin (the camera needs a secure context).
  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve_file(WebKitURISchemeRequest* request);
  void take_chunk(WebKitURISchemeRequest* request);

  CommandRouter& router_;
  std::string content_policy_;
};

}  // namespace quarn::shell
