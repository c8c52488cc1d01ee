// save_download: streams one service file into the Downloads folder.
#include "files/download_names.h"
#include "files/file_commands.h"
#include "files/utf8_text.h"
#include "service/api_state.h"
#include "service/relay_common.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kDownloadDeadline{180};
// A refusal is a short explanation; a longer one is treated as unreadable rather than held in memory.
constexpr std::size_t kMaxRefusalBytes = 4u << 20;
// The client delivers pieces of about 16 KiB; writing them in larger batches saves system calls.
constexpr std::size_t kWriteBatchBytes = 1u << 20;

constexpr const char* kNotReady = "The file is not ready yet. Retry.";
constexpr const char* kTooLarge = "That file is larger than this desktop app will save.";
constexpr const char* kNoFolder = "Could not find the Downloads folder.";
constexpr const char* kFolderFailed = "Could not open the Downloads folder.";
constexpr const char* kWriteFailed = "Could not write the download.";
constexpr const char* kFinishFailed = "Could not finish saving the download.";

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
  return head.status < 200 || head.status > 299 || type.find("json") != std::string::npos ||
         type.starts_with("text/");
}

// The service's own sentence at /error/message or in a string "error", else the fallback.
std::string refusal_sentence(std::string_view bytes, const std::optional<std::string>& content_type) {
  const Json body = parse_json_strict(decode_response_text(bytes, content_type)).value_or(nullptr);
  if (!body.is_object() || !body.contains("error")) return kNotReady;
  const Json& error = body["error"];
  const Json& candidate = error.is_object() && error.contains("message") ? error["message"] : error;
  return candidate.is_string() ? candidate.get<std::string>() : kNotReady;
}

class DownloadSink final : public ResponseSink {
 public:
  explicit DownloadSink(std::string_view filename) : filename_(filename) {}

  bool on_head(const ResponseHead& head) override {
    head_ = head;
    if (is_refusal(head)) {
      refusal_ = true;
      return true;
    }
    if (head.content_length && *head.content_length > MAX_DOWNLOAD_BYTES) return fail(kTooLarge);
    const auto folder = downloads_folder();
    if (!folder) return fail(kNoFolder);
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return fail(kFolderFailed);
    final_ = unique_download_path(*folder, safe_file_name(filename_));
    if (!final_) return fail(kWriteFailed);
    temporary_ = create_temporary_for(final_->path);
    if (!temporary_) return fail(kWriteFailed);
    return true;
  }

  bool on_data(std::string_view piece) override {
    if (refusal_) {
      refusal_text_.append(piece);
      return refusal_text_.size() <= kMaxRefusalBytes;
    }
    received_ += piece.size();
    if (received_ > MAX_DOWNLOAD_BYTES) {
      temporary_->remove_if_ours();
      temporary_->fd.reset();
      return fail(kTooLarge);
    }
    pending_.append(piece);
    if (pending_.size() >= kWriteBatchBytes && !flush()) return fail(kWriteFailed);
    return true;
  }

  CommandResult outcome(const Exchange& exchange) {
    if (!exchange.head_received) return CommandResult::failure(transport_error_text(exchange.failure));
    if (refusal_) {
      const bool readable = exchange.failure == TransportFailure::none;
      return CommandResult::failure(refusal_sentence(readable ? refusal_text_ : "", head_.content_type));
    }
    if (failure_) return CommandResult::failure(*failure_);
    if (exchange.failure != TransportFailure::none) return give_up(transport_error_text(exchange.failure));
    if (!flush() || !temporary_->fd.close_checked()) return give_up(kWriteFailed);
    if (!move_into_reservation(*temporary_, *final_)) return give_up(kFinishFailed);
    return CommandResult::success(Json{{"path", valid_utf8(final_->path.string())}});
  }

 private:
  // Ends the save with `sentence`: the claimed final name is given back, the partial temporary
  // file stays for inspection.
  bool fail(std::string sentence) {
    failure_ = std::move(sentence);
    if (final_) final_->remove_if_ours();
    return false;
  }

  CommandResult give_up(std::string sentence) {
    fail(std::move(sentence));
    return CommandResult::failure(*failure_);
  }

  // Writes what the pieces have collected since the last flush.
  bool flush() {
    const bool written = write_all(temporary_->fd.get(), pending_.data(), pending_.size());
    pending_.clear();
    return written;
  }

  std::string filename_;
  ResponseHead head_;
  bool refusal_ = false;
  std::string refusal_text_;
  std::uint64_t received_ = 0;
  std::string pending_;
  std::optional<OwnedFile> final_;
  std::optional<OwnedFile> temporary_;
  std::optional<std::string> failure_;
};

}  // namespace

CommandResult save_download(ApiState& state, std::string_view path, std::string_view filename) {
  const auto checked = check_service_path(path);
  if (!checked) return CommandResult::failure(kPathNotAllowed);
  const auto client = session_client(state);
  if (!client) return CommandResult::failure(kSessionLockFailed);

  HttpRequest request;
  request.url = state.service_origin + *checked;
  request.headers = {{"Origin", state.service_origin}, {"Referer", state.service_origin + "/"}};
  request.deadline = kDownloadDeadline;
  DownloadSink sink(filename);
  const Exchange exchange = (*client)->perform(request, sink);
  return sink.outcome(exchange);
}

}  // namespace quarn
