#pragma once
// Requests to the program's own origin as WebView2 raises them (WebResourceRequested), carried to
// the engine and back: the request read into a WebRequest, the engine's answer turned into the
// view's response, and a request's body read from its content stream.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "shell/engine_base.h"
#include "shell/win32/webview2_sdk.h"

namespace quarn::shell::win32 {

// One request the view waits on; complete() hands the answer over and ends the wait.
class AppRequest final : public Exchange {
 public:
  AppRequest(ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args);
  ~AppRequest() override;
  AppRequest(const AppRequest&) = delete;
  AppRequest& operator=(const AppRequest&) = delete;

  // The request as the engine reads it; `page_uri` is the address the view shows.
  WebRequest read(const std::string& page_uri) const;
  void answer(const WebResponse& response);
  void read_body(std::size_t limit, const BodySink& done) const;

 private:
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args_;
  ComPtr<ICoreWebView2Deferral> deferral_;
};

// The response headers as WebView2 takes them: "Name: value" lines, delimited by newlines.
std::string response_headers(const WebResponse& response);

// Up to a little more than `limit` bytes of `stream`, read forward from where it stands (the view's
// body stream need not be able to seek, and nothing of it has been read before); nullopt when it
// failed.
std::optional<std::string> read_stream(IStream* stream, std::size_t limit);

}  // namespace quarn::shell::win32
