/*
 * Carries one WebView2 request to the engine and its answer back. The constructor takes a deferral
 * that keeps the view waiting; read() and read_body() then fetch the request's parts, and answer()
 * sets the response and completes the deferral. Calls that fail while reading leave the matching
 * fields at their defaults rather than ending the request.
 */
#include "shell/win32/app_requests.h"

#include <shlwapi.h>

#include <string>
#include <utility>

#include "shell/url_rules.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

constexpr ULONG kReadPiece = 64 * 1024;

// HTTP's reason phrase for the statuses the engine answers with.
const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 404:
      return L"Not Found";
    default:
      return L"";
  }
}

}  // namespace

AppRequest::AppRequest(ComPtr<ICoreWebView2Environment> environment,
                       ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args)
    : environment_(std::move(environment)), args_(std::move(args)) {
  // The answer may come later (a chunk waits for its command), so the view is told to wait.
  args_->GetDeferral(&deferral_);
}

// A request dropped without an answer still ends the view's wait; after answer() the deferral is
// null and nothing is completed twice.
AppRequest::~AppRequest() {
  if (deferral_) deferral_->Complete();
}

WebRequest AppRequest::read(const std::string& page_uri) const {
  WebRequest what;
  what.page_uri = page_uri;
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args_->get_Request(&request))) return what;
  LPWSTR text = nullptr;
  if (SUCCEEDED(request->get_Method(&text))) what.method = take_co_string(text);
  text = nullptr;
  if (SUCCEEDED(request->get_Uri(&text))) {
    // An address off the program's own origin leaves path and query unset.
    if (auto target = app_request_target(take_co_string(text))) {
      what.path = std::move(target->path);
      what.query = std::move(target->query);
    }
  }
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  BOOL has_key = FALSE;
  const std::wstring key_header = widen(kCallKeyHeader);
  if (SUCCEEDED(request->get_Headers(&headers)) && SUCCEEDED(headers->Contains(key_header.c_str(), &has_key)) &&
      has_key) {
    text = nullptr;
    if (SUCCEEDED(headers->GetHeader(key_header.c_str(), &text))) what.call_key = take_co_string(text);
  }
  return what;
}

std::string response_headers(const WebResponse& response) {
  std::string headers = "Content-Type: " + response.content_type;
  if (response.content_policy) headers += "\nContent-Security-Policy: " + *response.content_policy;
  return headers;
}

void AppRequest::answer(const WebResponse& response) {
  const ComPtr<IStream> body = adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()), static_cast<UINT>(response.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> answer;
  // If the stream or the response cannot be made, no response is set, yet the wait below still
  // ends.
  if (body &&
      SUCCEEDED(environment_->CreateWebResourceResponse(body.Get(), response.status, reason_phrase(response.status),
                                                        widen(response_headers(response)).c_str(), &answer))) {
    args_->put_Response(answer.Get());
  }
  // The response has to be set before this, since completing lets the view go on. Emptying the
  // member first keeps the destructor from completing it again.
  if (auto deferral = std::exchange(deferral_, nullptr)) deferral->Complete();
}

std::optional<std::string> read_stream(IStream* stream, std::size_t limit) {
  std::string data;
  if (!stream) return data;  // an empty body
  // Going past the limit is how a caller can tell that a body is too long. With a limit of 100000
  // and full reads, the size goes from 65536 to 131072 and the loop stops there.
  while (data.size() <= limit) {
    const std::size_t had = data.size();
    data.resize(had + kReadPiece);
    ULONG got = 0;
    const HRESULT result = stream->Read(data.data() + had, kReadPiece, &got);
    // Cuts the buffer back to the bytes received, as a read may return fewer than it was asked
    // for.
    data.resize(had + got);
    if (FAILED(result)) return std::nullopt;
    // S_FALSE counts as success, so FAILED() does not catch it; it marks the end of the stream.
    if (result == S_FALSE || got == 0) break;
  }
  return data;
}

// WebView2 hands the body over as a stream it already holds, so it is read here at once.
void AppRequest::read_body(std::size_t limit, const BodySink& done) const {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  ComPtr<IStream> content;
  if (FAILED(args_->get_Request(&request)) || FAILED(request->get_Content(&content))) {
    done(std::nullopt);
    return;
  }
  done(read_stream(content.Get(), limit));
}

}  // namespace quarn::shell::win32
