// Streams one service file into the Downloads folder.
#include "files/download_saver.h"

#include "files/download_file.h"
#include "files/file_limits.h"
#include "files/file_system.h"
#include "service/relay_common.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kDownloadDeadline{180};
// A refusal is a short explanation; a longer one is treated as unreadable rather than held in memory.
constexpr std::size_t kMaxRefusalBytes = 4u << 20;

constexpr const char* kNotReady = "The file is not ready yet. Retry.";
constexpr const char* kTooLarge = "That file is larger than this desktop app will save.";

// The header as text; a value with anything but visible ASCII or tab counts as absent.
std::string content_type_text(const std::optional<std::string>& value) {
  if (!value) return {};
  for (const char c : *value) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return {};
  }
  return *value;
}

bool is_refusal(const ResponseHead& head) {
  const std::string type = content_type_text(head.content_type);
  return head.status < 200 || head.status > 299 || type.find("json") != std::string::npos || type.starts_with("text/");
}

// The service's own sentence at /error/message or in a string "error", else the fallback.
std::string refusal_sentence(std::string_view bytes, const std::optional<std::string>& content_type) {
  const Json body = parse_json_strict(decode_response_text(bytes, content_type)).value_or(nullptr);
  if (!body.is_object() || !body.contains("error")) return kNotReady;
  const Json& error = body["error"];
  const Json& candidate = error.is_object() && error.contains("message") ? error["message"] : error;
  return candidate.is_string() ? candidate.get<std::string>() : kNotReady;
}

// Streams a file answer into a DownloadFile. Until a head that is not a refusal has opened the
// file there is nothing to write to, and a piece that arrives then stops the exchange. Whatever
// ends the save early removes what it wrote.
class DownloadSink final : public ResponseSink {
 public:
  explicit DownloadSink(std::string_view filename) : filename_(filename) {}

  bool on_head(const ResponseHead& head) override {
    head_ = head;
    if (is_refusal(head)) {
      refusal_ = true;
      return true;
    }
    if (head.content_length && *head.content_length > kMaxDownloadBytes) return fail(kTooLarge);
    auto opened = DownloadFile::open(filename_);
    if (auto* sentence = std::get_if<std::string>(&opened)) return fail(std::move(*sentence));
    file_.emplace(std::move(std::get<DownloadFile>(opened)));
    return true;
  }

  bool on_data(std::string_view piece) override {
    if (refusal_) {
      refusal_text_.append(piece);
      return refusal_text_.size() <= kMaxRefusalBytes;
    }
    if (!file_) return false;
    received_ += piece.size();
    if (received_ > kMaxDownloadBytes) return fail(kTooLarge);
    return file_->write(piece) || fail(kDownloadWriteFailed);
  }

  CommandResult outcome(const Exchange& exchange, bool cancelled) {
    if (cancelled && exchange.failure == TransportFailure::stopped) {
      fail(kDownloadCancelled);
      return CommandResult::failure(kDownloadCancelled);
    }
    if (!exchange.head_received) return CommandResult::failure(transport_error_text(exchange.failure));
    if (refusal_) {
      const bool readable = exchange.failure == TransportFailure::none;
      return CommandResult::failure(refusal_sentence(readable ? refusal_text_ : "", head_.content_type));
    }
    if (failure_) return CommandResult::failure(*failure_);
    if (exchange.failure != TransportFailure::none || !file_) {
      fail("");
      return CommandResult::failure(transport_error_text(exchange.failure));
    }
    auto saved = file_->finish();
    if (auto* sentence = std::get_if<std::string>(&saved)) return CommandResult::failure(std::move(*sentence));
    return CommandResult::success(Json{{"path", platform::path_text(std::get<fs::path>(saved))}});
  }

 private:
  // Ends the save with `sentence`, removing what it wrote.
  bool fail(std::string sentence) {
    failure_ = std::move(sentence);
    file_.reset();
    return false;
  }

  std::string filename_;
  ResponseHead head_;
  bool refusal_ = false;
  std::string refusal_text_;
  std::uint64_t received_ = 0;
  std::optional<DownloadFile> file_;
  std::optional<std::string> failure_;
};

}  // namespace

CommandResult download_into_downloads(HttpClient& client, const std::string& origin, std::string_view path,
                                      std::string_view filename, const StopHandle& cancel) {
  HttpRequest request;
  request.url = service_url(origin, path);
  request.headers = service_request_headers(origin, std::nullopt);
  request.deadline = kDownloadDeadline;
  request.cancel = cancel;
  // The service may hand a file to a content network on another host.
  request.foreign_redirect = ForeignRedirect::bare_get;
  DownloadSink sink(filename);
  const Exchange exchange = client.perform(request, sink);
  return sink.outcome(exchange, cancel && cancel->stopped());
}

}  // namespace quarn
