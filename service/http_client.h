#pragma once
// The session's HTTP client on libcurl. One client per session, shared by handle (ClientHandle);
// it may be used from several threads at once and keeps its cookie jar in memory only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/stop_signal.h"

namespace quarn {

struct FormField {
  std::string name;
  std::string text;
};

// A multipart file part whose bytes are sent from the caller's buffer without another copy.
struct FormFile {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string_view bytes;  // must outlive perform()
};

// Header lines in order; a repeated name adds a further value.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What a redirect to another origin (another scheme, host or port than the request's URL) does.
// Redirects within the origin are followed as libcurl follows them, keeping the method, headers
// and body where HTTP says so; the headers and body a request carries are meant for its origin
// alone.
enum class ForeignRedirect {
  refuse,    // ends the request (TransportFailure::incomplete) before anything goes to the other origin
  bare_get,  // goes on as a plain GET of the new address with none of the request's headers, as a
             // file that a content network serves needs; redirects from there are followed likewise
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;  // added in order, each as a header line of its own
  std::optional<std::string> body;
  std::vector<FormField> form_fields;  // multipart/form-data when fields or a file are present
  std::optional<FormFile> form_file;
  std::chrono::milliseconds deadline{120000};  // the whole exchange, body included
  // Ends this one exchange at once when set (TransportFailure::stopped), wherever it is waiting.
  StopHandle cancel;
  ForeignRedirect foreign_redirect = ForeignRedirect::refuse;
};

// The final response's head (after redirects).
struct ResponseHead {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;      // raw header value; nullopt when absent
  std::optional<std::uint64_t> content_length;  // exact body length, when known before the body
};

// Receives the final response as it arrives. Returning false stops the exchange.
class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  virtual bool on_head(const ResponseHead& head) = 0;
  virtual bool on_data(std::string_view piece) = 0;
};

enum class TransportFailure {
  none,
  timeout,      // deadline, connect time-out, or a timed-out connection
  unreachable,  // connect failure (lookup, TCP, proxy, TLS) or broken before the head arrived
  incomplete,   // unbuildable request, redirect limit or a refused redirect, body unreadable after the head
  stopped,      // the sink returned false, the request's cancel was set, or the program is closing
};

struct Exchange {
  TransportFailure failure = TransportFailure::none;
  bool head_received = false;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Exchange perform(const HttpRequest& request, ResponseSink& sink) = 0;
};

using ClientHandle = std::shared_ptr<HttpClient>;

// Builds a client with the session settings (user agent, in-memory cookies, redirects, gzip, proxy).
// Once `stop` is set, transfers in flight end at once and new ones fail (TransportFailure::stopped).
// Throws std::runtime_error with the cause when libcurl cannot be set up.
ClientHandle build_http_client(StopHandle stop = nullptr);

// A whole response read into memory: at most this many bytes of body, counted after the content
// coding is removed. A longer answer stops the exchange (TransportFailure::stopped).
inline constexpr std::size_t kMaxBufferedBodyBytes = std::size_t{64} << 20;

// A whole response read into memory.
struct BufferedResponse {
  ResponseHead head;
  std::string body;  // raw bytes as delivered (content coding already removed)
};
Exchange perform_buffered(HttpClient& client, const HttpRequest& request, BufferedResponse& out);

}  // namespace quarn
