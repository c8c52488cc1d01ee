// The session client on libcurl. libcurl does not support one connection cache used from several
// threads, so each transfer borrows a multi handle of its own from the client (each multi handle
// keeps its own connections) and hands it back afterwards; the most recently returned one is lent
// first, which keeps sequential requests on one connection. Each transfer makes a fresh easy handle
// and drives it through the borrowed multi handle, which also lets a stop wake its poll at once.
// Cookies, DNS and TLS sessions are shared by all transfers of a client through a share object
// with one lock per kind of data.
//
// libcurl follows redirects by itself, and on to another host it would send the request's own
// headers and body there too. So each redirect's target is checked as its head ends: one that
// leaves the request's origin ends the transfer before anything goes out, and the request either
// ends there or goes on as a bare GET in a transfer of its own (HttpRequest::foreign_redirect).
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "quarn_settings/version.h"
#include "service/http_client.h"
#include "service/http_client_testing.h"
#include "service/proxy_settings.h"
#include "service/socket_errors.h"
#include "service/stop_signal.h"
#include "text/ascii_text.h"

namespace quarn {
namespace {

// The program's own version, so the service's logs tell the releases apart.
const std::string& user_agent() {
  static const std::string agent = std::string("ZOLTQuarnDesktop/") + build::kVersion;
  return agent;
}
constexpr long kConnectTimeoutMs = 20000;
constexpr long kMaxRedirects = 10;
constexpr std::size_t kMaxIdleHandles = 8;
// How long a transfer waits for its sockets before looking again; a stop wakes it sooner.
constexpr int kPollIntervalMs = 1000;

bool is_https(std::string_view url) { return url.size() > 6 && ascii_iequals(url.substr(0, 6), "https:"); }

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// How libcurl itself reads a request's URL.
constexpr unsigned kRequestUrlFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;
// How libcurl reads a Location it follows; any scheme is read, so that its origin can be judged.
constexpr unsigned kLocationFlags = CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_NON_SUPPORT_SCHEME;

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// A URL's scheme, host and port, the port spelled out where the URL leaves it to the scheme.
struct UrlOrigin {
  std::string scheme;
  std::string host;
  std::string port;

  bool same_as(const UrlOrigin& other) const {
    return ascii_iequals(scheme, other.scheme) && ascii_iequals(host, other.host) && port == other.port;
  }
};

// nullopt when the URL cannot be read or names no port (a scheme libcurl does not know).
std::optional<UrlOrigin> origin_of(const std::string& url_text) {
  const UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, url_text.c_str(), kRequestUrlFlags) != CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = url_part(url.get(), CURLUPART_SCHEME, 0);
  auto host = url_part(url.get(), CURLUPART_HOST, 0);
  auto port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return UrlOrigin{std::move(*scheme), std::move(*host), std::move(*port)};
}

// Where a redirect from `from` with this Location leads; nullopt when it cannot be read.
std::optional<std::string> redirect_target(const char* from, const std::string& location) {
  const UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, from, kRequestUrlFlags) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, location.c_str(), kLocationFlags) != CURLUE_OK) {
    return std::nullopt;
  }
  return url_part(url.get(), CURLUPART_URL, 0);
}

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl could not start");
  });
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// A file part's bytes, read straight from the caller's buffer.
struct PartReader {
  std::string_view bytes;
  std::size_t offset = 0;

  static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto& reader = *static_cast<PartReader*>(self);
    const std::size_t n = std::min(size * count, reader.bytes.size() - reader.offset);
    std::copy_n(reader.bytes.data() + reader.offset, n, buffer);
    reader.offset += n;
    return n;
  }
  static int seek(void* self, curl_off_t offset, int origin) {
    auto& reader = *static_cast<PartReader*>(self);
    if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > reader.bytes.size()) {
      return CURL_SEEKFUNC_CANTSEEK;
    }
    reader.offset = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }
};

// Follows the response heads as they arrive and hands the final one (not a redirect, not an
// interim 1xx answer) and then the body to the sink. The status is libcurl's own reading of each
// status line: it accepts lines a strict parser would not, and whatever it accepts must give the
// same answer here. Every callback catches what it calls, since nothing may unwind through libcurl.
struct Transfer {
  Transfer(CURL* h, ResponseSink& s) : handle(h), sink(s) {}

  CURL* handle;
  ResponseSink& sink;
  const UrlOrigin* home = nullptr;  // the origin redirects must stay in; nullptr: anywhere
  ResponseHead head;
  std::optional<std::uint64_t> declared_length;
  bool encoded = false;
  std::string location;        // the first Location with a value, which is the one libcurl follows
  bool in_head = false;        // the lines of a head are arriving
  bool head_complete = false;  // the blank line after the latest head arrived
  bool head_received = false;  // the final head went to the sink
  bool stopped = false;        // the sink refused
  bool malformed = false;      // a body without a final head to go with it
  bool resent = false;         // libcurl tried to send the request again
  int requests_sent = 0;
  int answers_seen = 0;                       // heads with a status of 200 or more
  bool left_home = false;                     // a redirect out of `home` ended the transfer
  std::optional<std::string> foreign_target;  // where it led, when that could be read
  long redirects_followed = 0;                // before that redirect

  void start_head() {
    head = ResponseHead{};
    declared_length.reset();
    encoded = head_complete = false;
    location.clear();
    in_head = true;
  }

  void header_line(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    // Blanks and tabs around the value, and the line's end after it.
    const std::string_view value = trim_end(trim_start(line.substr(colon + 1), kSpaceOrTab), kHttpWhiteSpace);
    if (ascii_iequals(name, "content-type")) {
      head.content_type = std::string(value);
    } else if (ascii_iequals(name, "content-length")) {
      std::uint64_t length = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (ec == std::errc() && end == value.data() + value.size()) declared_length = length;
    } else if (ascii_iequals(name, "content-encoding")) {
      encoded = encoded || !ascii_iequals(value, "identity");
    } else if (ascii_iequals(name, "location") && location.empty()) {
      location = std::string(value);
    }
  }

  void end_head() {
    in_head = false;
    head_complete = true;
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    head.status = static_cast<std::uint16_t>(std::clamp(code, 0L, 999L));
    if (head.status >= 200) ++answers_seen;
  }

  // A final head goes to the sink as soon as it is complete: an interim answer or a redirect
  // libcurl follows does not (libcurl goes on to the next head), nor a 1xx answer libcurl takes
  // for final (deliver_head refuses it when its body or the end of the exchange arrives).
  bool is_redirect() const { return head.status >= 300 && head.status < 400 && !location.empty(); }
  bool is_final() const { return head.status >= 200 && !is_redirect(); }

  // Whether the head is a redirect out of the origin the transfer must stay in. A target that
  // cannot be read counts as another origin: nothing tells where libcurl would go.
  bool leaves_home() {
    if (home == nullptr || !is_redirect()) return false;
    char* current = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &current);
    foreign_target = current ? redirect_target(current, location) : std::nullopt;
    const auto target = foreign_target ? origin_of(*foreign_target) : std::nullopt;
    if (target && target->same_as(*home)) return false;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirects_followed);
    left_home = true;
    return true;
  }

  bool deliver_head() {
    // We never ask to switch protocols: a 1xx answer that carries a body or ends the exchange is
    // not HTTP this client can read.
    if (!head_complete || head.status < 200) {
      malformed = true;
      return false;
    }
    // A content-coded body is longer or shorter than its declared length once decoded.
    if (!encoded) head.content_length = declared_length;
    head_received = true;
    stopped = !sink.on_head(head);
    return !stopped;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    if (t.head_received) return n;  // trailers of a chunked body
    try {
      const std::string_view line(data, n);
      if (!t.in_head) {
        t.start_head();  // the status line; libcurl has read it
      } else if (line == "\r\n" || line == "\n") {
        t.end_head();
        if (t.leaves_home()) return 0;
        if (t.is_final() && !t.deliver_head()) return 0;
      } else {
        t.header_line(line);
      }
      return n;
    } catch (...) {
      t.stopped = true;
      return 0;
    }
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    try {
      if (!t.head_received && !t.deliver_head()) return 0;
      if (!t.sink.on_data(std::string_view(data, n))) {
        t.stopped = true;
        return 0;
      }
      return n;
    } catch (...) {
      t.stopped = true;
      return 0;
    }
  }

  // Runs before each request goes out, also before one libcurl sends again by itself on a fresh
  // connection after a reused one died unanswered. A request goes out at most once: the service
  // may have acted on the first. A redirect's next request follows an answer and is fine.
  static int on_prerequest(void* self, char*, char*, int, int) noexcept {
    auto& t = *static_cast<Transfer*>(self);
    if (t.requests_sent > t.answers_seen) {
      t.resent = true;
      return CURL_PREREQFUNC_ABORT;
    }
    ++t.requests_sent;
    return CURL_PREREQFUNC_OK;
  }
};

TransportFailure classify(CURLcode code, long os_errno, const Transfer& transfer) {
  if (transfer.stopped) return TransportFailure::stopped;
  if (transfer.malformed) return TransportFailure::incomplete;
  // The first attempt died unanswered: as for any connection lost before the head.
  if (transfer.resent) return TransportFailure::unreachable;
  if (code == CURLE_OPERATION_TIMEDOUT) return TransportFailure::timeout;
  // The system's own time-out on a connection; the error number is only this transfer's for
  // these codes (a reused handle keeps an older one otherwise).
  const bool socket_failure = code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR;
  if (socket_failure && platform::is_connection_timeout(os_errno)) return TransportFailure::timeout;
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_OUT_OF_MEMORY:
      return TransportFailure::incomplete;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_PROXY:
      return TransportFailure::unreachable;
    default:
      // Broken before the final head arrived: the service was not reached; afterwards the body
      // could not be read.
      return transfer.head_received ? TransportFailure::incomplete : TransportFailure::unreachable;
  }
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// Each transfer runs on a fresh easy handle, driven through a multi handle that it borrows from the
// client. The multi handle keeps the connections between transfers, and the most recently returned
// one is lent first, which keeps sequential requests on one connection. A fresh easy handle needs
// no curl_easy_reset, which loses the cookie engine's list of files without freeing it. Driving the
// transfer through the multi handle lets a stop wake a transfer that waits.
class CurlClient final : public HttpClient {
 public:
  CurlClient(StopHandle stop, std::string ca_file)
      : stop_(stop ? std::move(stop) : std::make_shared<StopSignal>()), ca_file_(std::move(ca_file)) {
    ensure_curl_initialised();
    share_ = curl_share_init();
    if (share_ == nullptr) throw std::runtime_error("libcurl could not create a share handle");
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlClient::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlClient::unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    for (curl_lock_data kind : {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
      if (curl_share_setopt(share_, CURLSHOPT_SHARE, kind) != CURLSHE_OK) {
        curl_share_cleanup(share_);
        throw std::runtime_error("libcurl cannot share session data between requests");
      }
    }
    // Build the handles once now so that a client that cannot make them fails here, not mid-session.
    try {
      static_cast<void>(new_easy());
      release(acquire());
    } catch (...) {
      curl_share_cleanup(share_);
      throw;
    }
  }

  ~CurlClient() override {
    for (CURLM* multi : idle_) curl_multi_cleanup(multi);
    curl_share_cleanup(share_);
  }

  CurlClient(const CurlClient&) = delete;
  CurlClient& operator=(const CurlClient&) = delete;

  Exchange perform(const HttpRequest& request, ResponseSink& sink) override {
    if (stop_->stopped() || cancelled(request)) return {TransportFailure::stopped, false};
    const auto home = origin_of(request.url);
    if (!home) return {TransportFailure::incomplete, false};
    CURLM* multi = acquire();
    struct Return {
      CurlClient& client;
      CURLM* multi;
      ~Return() { client.release(multi); }
    } give_back{*this, multi};
    const auto started = std::chrono::steady_clock::now();
    const Hop hop = run(multi, request, sink, kMaxRedirects, &*home);
    if (!hop.left_origin) return hop.exchange;

    // The redirect that left counts against the request's limit, and never goes from https to http.
    const long redirects_left = kMaxRedirects - hop.redirects_followed - 1;
    if (request.foreign_redirect != ForeignRedirect::bare_get || !hop.target || redirects_left < 0 ||
        (is_https(request.url) && !is_https(*hop.target))) {
      return hop.exchange;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (elapsed >= request.deadline) return {TransportFailure::timeout, false};
    HttpRequest bare;
    bare.url = *hop.target;
    bare.deadline = request.deadline - elapsed;
    bare.cancel = request.cancel;
    return run(multi, bare, sink, redirects_left, nullptr).exchange;
  }

 private:
  static void lock(CURL*, curl_lock_data kind, curl_lock_access, void* self) {
    static_cast<CurlClient*>(self)->locks_[kind].lock();
  }
  static void unlock(CURL*, curl_lock_data kind, void* self) { static_cast<CurlClient*>(self)->locks_[kind].unlock(); }

  EasyHandle new_easy() {
    EasyHandle easy(curl_easy_init());
    if (!easy) throw std::runtime_error("libcurl could not create a request handle");
    curl_easy_setopt(easy.get(), CURLOPT_SHARE, share_);
    curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory only
    return easy;
  }

  CURLM* acquire() {
    {
      std::lock_guard guard(idle_mutex_);
      if (!idle_.empty()) {
        CURLM* multi = idle_.back();
        idle_.pop_back();
        return multi;
      }
    }
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) throw std::runtime_error("libcurl could not create a request handle");
    return multi;
  }

  void release(CURLM* multi) noexcept {
    std::lock_guard guard(idle_mutex_);
    if (idle_.size() < kMaxIdleHandles) {
      idle_.push_back(multi);
    } else {
      curl_multi_cleanup(multi);
    }
  }

  static bool cancelled(const HttpRequest& request) { return request.cancel && request.cancel->stopped(); }

  // Drives the transfer until it ends, the program stops or the request is cancelled. Either signal
  // wakes the poll at once; the transfer is then taken off its multi handle, which ends it and
  // closes its connection.
  CURLcode drive(CURL* easy, CURLM* multi, const HttpRequest& request) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    const auto wake = stop_->on_stop([multi] { curl_multi_wakeup(multi); });
    // A request that cannot be cancelled waits on a signal nothing sets.
    const StopHandle cancel = request.cancel ? request.cancel : std::make_shared<StopSignal>();
    const auto wake_on_cancel = cancel->on_stop([multi] { curl_multi_wakeup(multi); });
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; !stop_->stopped() && !cancelled(request);) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
          if (message->msg == CURLMSG_DONE) code = message->data.result;
        }
        break;
      }
      if (curl_multi_poll(multi, nullptr, 0, kPollIntervalMs, nullptr) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        break;
      }
    }
    curl_multi_remove_handle(multi, easy);
    return code;
  }

  // One transfer of a request: its exchange, or the redirect out of its origin it stopped at.
  struct Hop {
    Exchange exchange;
    bool left_origin = false;
    std::optional<std::string> target = std::nullopt;  // where that redirect led, when it could be read
    long redirects_followed = 0;                       // before that redirect
  };

  // Runs `request` on a fresh handle of its own, following up to `max_redirects` redirects within
  // `home` (anywhere when it is nullptr).
  Hop run(CURLM* multi, const HttpRequest& request, ResponseSink& sink, long max_redirects, const UrlOrigin* home) {
    const EasyHandle easy = new_easy();
    CURL* h = easy.get();
    Transfer transfer(h, sink);
    transfer.home = home;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto add_header = [&](const std::string& line) {
      curl_slist* next = curl_slist_append(headers.get(), line.c_str());
      if (next != nullptr) {
        static_cast<void>(headers.release());
        headers.reset(next);
      }
      return next != nullptr;
    };
    bool has_content_type = false;
    for (const auto& [name, value] : request.headers) {
      if (!is_http_token(name) || !is_header_value_text(value)) return {{TransportFailure::incomplete, false}};
      has_content_type = has_content_type || ascii_iequals(name, "content-type");
      // "Name;" is libcurl's way to send a header with an empty value.
      if (!add_header(std::string(name).append(value.empty() ? ";" : ": ").append(value)))
        return {{TransportFailure::incomplete, false}};
    }
    add_header("Expect:");  // no 100-continue round trip before a body

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent().c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadline.count()));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, is_https(request.url) ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &Transfer::on_prerequest);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
    apply_proxy_settings(h, request.url);
    if (!ca_file_.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file_.c_str());

    std::unique_ptr<curl_mime, MimeDeleter> form;
    PartReader file_reader;
    const bool is_form = !request.form_fields.empty() || request.form_file.has_value();
    if (is_form) {
      form.reset(curl_mime_init(h));
      for (const auto& field : request.form_fields) {
        curl_mimepart* part = curl_mime_addpart(form.get());
        if (curl_mime_name(part, field.name.c_str()) != CURLE_OK ||
            curl_mime_data(part, field.text.data(), field.text.size()) != CURLE_OK) {
          return {{TransportFailure::incomplete, false}};
        }
      }
      if (request.form_file) {
        const FormFile& file = *request.form_file;
        file_reader.bytes = file.bytes;
        curl_mimepart* part = curl_mime_addpart(form.get());
        if (curl_mime_name(part, file.name.c_str()) != CURLE_OK ||
            curl_mime_data_cb(part, static_cast<curl_off_t>(file.bytes.size()), &PartReader::read, &PartReader::seek,
                              nullptr, &file_reader) != CURLE_OK ||
            curl_mime_filename(part, file.filename.c_str()) != CURLE_OK ||
            curl_mime_type(part, file.content_type.c_str()) != CURLE_OK) {
          return {{TransportFailure::incomplete, false}};
        }
      }
      curl_easy_setopt(h, CURLOPT_MIMEPOST, form.get());
    } else if (request.body || request.method == "POST") {
      const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view();
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
      // libcurl would label a body as a web form; a body the caller did not label goes unlabelled.
      if (!has_content_type) add_header("Content-Type:");
    } else if (request.method == "GET") {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    }
    if (request.method != "GET" && request.method != "POST" && request.method != "HEAD") {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET" && (request.body || is_form)) {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");  // a GET that carries a body
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = drive(h, multi, request);
    if (stop_->stopped() || cancelled(request)) return {{TransportFailure::stopped, transfer.head_received}};
    if (transfer.left_home) {
      return {{TransportFailure::incomplete, false}, true, transfer.foreign_target, transfer.redirects_followed};
    }
    long os_errno = 0;
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os_errno);
    if (code == CURLE_OK && !transfer.head_received) {
      // libcurl accepts a connection closed in the middle of a head as its end: then the
      // exchange broke before a whole answer began. A whole head it chose not to follow
      // (a redirect it cannot take) is the answer.
      if (!transfer.head_complete) return {{TransportFailure::unreachable, false}};
      if (!transfer.deliver_head()) return {{classify(code, 0, transfer), transfer.head_received}};
    }
    if (code == CURLE_OK) return {{TransportFailure::none, true}};
    return {{classify(code, os_errno, transfer), transfer.head_received}};
  }

  StopHandle stop_;
  std::string ca_file_;  // empty: the system's trusted certificates
  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  std::mutex idle_mutex_;
  std::vector<CURLM*> idle_;
};

}  // namespace

ClientHandle build_http_client(StopHandle stop) { return std::make_shared<CurlClient>(std::move(stop), std::string()); }

ClientHandle build_http_client_trusting(const std::string& ca_file, StopHandle stop) {
  return std::make_shared<CurlClient>(std::move(stop), ca_file);
}

}  // namespace quarn
