/*
 * Connects what the view reports to the command router, the embedded files and the desktop, and
 * sends answers back through the platform's virtual functions. Calls sent as messages and calls
 * sent as requests both end in the router's run_message, while a raw chunk has its key checked
 * here and then goes to run_chunk. An Exchange that waits for an answer is shared by the callbacks
 * that will answer it, so it lives until the last of them is gone. Those callbacks also hold a
 * plain pointer to the engine, which must outlive them.
 */
#include "shell/engine_base.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "shell/app_config.h"
#include "shell/asset_lookup.h"
#include "shell/content_policy.h"
#include "shell/page_scripts.h"
#include "shell/url_rules.h"

namespace quarn::shell {

namespace {

constexpr std::string_view kChunkPath = "/__bridge/chunk";
constexpr std::string_view kCallPath = "/__bridge/call";
constexpr std::string_view kCallKeyMark = "@CALL_KEY@";

}  // namespace

// The callback given to saved_files_ reaches open_file, which is pure virtual here, so nothing may
// call it until the platform's class is constructed.
EngineBase::EngineBase(Backend& backend, std::span<const EmbeddedFile> files, std::string_view bridge_script)
    : backend_(backend),
      files_(files),
      bridge_script_(bridge_script),
      content_policy_(content_security_policy(kServiceOrigin, kAppOrigin)),
      router_(backend),
      saved_files_([this](const std::string& path, ReplySink sink) { open_file(path, std::move(sink)); }) {
  add_operations(router_);
  watch_saves();
}

void EngineBase::watch_saves() {
  for (const char* saving : {"save_download", "save_text_file"}) {
    // The router calls a watcher before it replies, so the path is recorded by the time the page
    // learns of the save.
    router_.watch(saving, [this](const CommandResult& saved) { saved_files_.remember(saved); });
  }
}

std::vector<std::string> EngineBase::page_scripts() const {
  std::string bridge(bridge_script_);
  // The script must contain the mark: without it find returns npos and replace throws
  // std::out_of_range. Only the first occurrence is filled in.
  bridge.replace(bridge.find(kCallKeyMark), kCallKeyMark.size(), router_.call_key());
  return {std::move(bridge), kLinkClickScript};
}

void EngineBase::on_message(std::unique_ptr<Exchange> call, std::string_view page_uri,
                            std::optional<std::string_view> text) {
  // A std::function must be copyable, so its lambda cannot own a unique_ptr; shared ownership
  // keeps the exchange alive until a late answer is posted.
  std::shared_ptr<Exchange> held = std::move(call);
  ReplySink sink = [this, held](const CommandResult& result) { post_reply(*held, reply_text(result)); };
  if (!is_app_uri(page_uri)) {
    sink(CommandResult::failure(kNotOwnPage));
    return;
  }
  router_.run_message(text, std::move(sink));
}

void EngineBase::on_request(std::unique_ptr<Exchange> request, const WebRequest& what) {
  if (what.path == kChunkPath) {
    take_chunk(std::move(request), what);
  } else if (what.path == kCallPath) {
    take_call(std::move(request), what);
  } else {
    // Files are served before this returns, so the request is only lent here; the two endpoints
    // above take ownership because their bodies arrive later.
    serve_file(*request, what.path);
  }
}

void EngineBase::on_page_loaded() { page_loaded_ = true; }

bool EngineBase::on_page_process_gone(bool ended_by_program) {
  if (!page_loaded_) return false;
  // page_loaded_ is never reset, so a later crash reloads too. After close() nothing reloads, yet
  // the result is still true, because the view did work once.
  if (!ended_by_program && !closed_) reload_page();
  return true;
}

bool EngineBase::on_navigation(std::string_view uri, bool user_gesture) {
  if (is_app_uri(uri)) return true;
  // Without a user gesture a foreign address is dropped silently: a page cannot open outside
  // programs by redirecting itself.
  if (user_gesture) open_quietly(uri);
  return false;
}

void EngineBase::on_new_window(std::string_view uri) { open_quietly(uri); }

void EngineBase::on_title_changed(std::string_view title) {
  set_title(std::string(title.empty() ? kProductName : title));
}

void EngineBase::on_notice_clicked(std::string_view screen) {
  present_window();
  if (const auto script = show_screen_script(screen)) run_script(*script);
}

void EngineBase::close() {
  if (closed_) return;
  // Set before stop() and quit(), so a nested call returns at once and a page process that ends
  // during shutdown is not reloaded.
  closed_ = true;
  backend_.stop();
  quit();
}

void EngineBase::open_url(const calls::OpenUrl& call, ReplySink sink) {
  // Naming the program that opens the address would let the page start any installed program.
  if (call.with) {
    sink(CommandResult::failure(kOpensWithDefaultOnly));
    return;
  }
  const auto openable = openable_url(call.url);
  if (!openable) {
    sink(CommandResult::failure("Only http, https, mailto and tel addresses can be opened."));
    return;
  }
  open_uri(*openable, std::move(sink));
}

void EngineBase::reveal_item(const calls::RevealItem& call, ReplySink sink) {
  const std::filesystem::path item(call.path);
  std::error_code unreadable;
  // A relative path is refused before the disk is touched, and the error_code overload keeps a
  // failed lookup from throwing.
  if (!item.is_absolute() || !std::filesystem::exists(item, unreadable)) {
    sink(CommandResult::failure("That file is not there any more."));
    return;
  }
  reveal_path(call.path, std::move(sink));
}

void EngineBase::open_saved_file(const calls::OpenSavedFile& call, ReplySink sink) {
  saved_files_.open(Json{{"path", call.path}}, std::move(sink));
}

void EngineBase::saved_file_exists(const calls::SavedFileExists& call, ReplySink sink) {
  saved_files_.exists(Json{{"path", call.path}}, sink);
}

void EngineBase::notify_finished(const calls::NotifyFinished& call, ReplySink sink) {
  // Checked before the window's state, so a bad notice is refused even when none would be shown.
  const auto notice = checked_notice({call.screen, call.title, call.body});
  if (!notice) {
    sink(CommandResult::failure(kNoticeRefused));
    return;
  }
  // The user is looking at the window: the screen itself says how the work ended.
  if (!window_is_active()) notify(*notice);
  // Also the answer when the active window made the notice unnecessary.
  sink(CommandResult::success(nullptr));
}

void EngineBase::open_quietly(std::string_view uri) {
  if (const auto openable = openable_url(uri)) open_uri(*openable, [](const CommandResult&) {});
}

void EngineBase::serve_file(Exchange& request, const std::string& path) {
  const EmbeddedFile* file = find_asset(files_, path);
  // An unknown path and a failed decompression both leave this empty and end in the same 404.
  std::optional<std::string> bytes = file ? decompress_asset(*file) : std::nullopt;
  if (!bytes) {
    serve(request, {404, "text/plain; charset=utf-8", "Not found.", std::nullopt});
    return;
  }
  const std::string_view type = content_type_for(file->path);
  const bool page = type.starts_with("text/html");
  serve(request, {200, std::string(type), std::move(*bytes), page ? std::optional(content_policy_) : std::nullopt});
}

// The raw chunk path carries the same key as a message: any frame of the page can post to the
// program's origin, and only the page's top frame knows the key.
void EngineBase::take_chunk(const std::shared_ptr<Exchange>& request, const WebRequest& what) {
  // A missing header leaves call_key as nullopt, which never equals the key, so it is refused like
  // a wrong one, before any of the body is read.
  if (!is_app_uri(what.page_uri) || what.method != "POST" || what.call_key != router_.call_key()) {
    serve_reply(*request, CommandResult::failure(kNotOwnPage));
    return;
  }
  const auto id = what.query.find("id");
  // Copied because the body may arrive after `what` is gone. A missing id travels on as an empty
  // string.
  std::string upload = id == what.query.end() ? std::string() : id->second;
  read_body(*request, kMaxChunkBodyBytes, [this, request, upload = std::move(upload)](std::optional<std::string> body) {
    if (!body) {
      serve_reply(*request, CommandResult::failure("The recording piece could not be read."));
      return;
    }
    // read_body may deliver slightly more than the limit, which is how an oversized piece shows:
    // 16777216 bytes pass, 16777217 are refused.
    if (body->size() > kMaxChunkBodyBytes) {
      serve_reply(*request, CommandResult::failure("That recording piece is too large."));
      return;
    }
    router_.run_chunk(upload, std::move(*body),
                      [this, request](const CommandResult& result) { serve_reply(*request, result); });
  });
}

void EngineBase::take_call(const std::shared_ptr<Exchange>& request, const WebRequest& what) {
  if (!is_app_uri(what.page_uri) || what.method != "POST") {
    serve_reply(*request, CommandResult::failure(kNotOwnPage));
    return;
  }
  // The router checks the key and the size, as for a message; a body it could not read is no text.
  read_body(*request, kMaxMessageBytes, [this, request](std::optional<std::string> body) {
    // The view points into `body`, which ends with this callback; that is enough, since
    // run_message parses the text before it returns.
    const auto text = body ? std::optional<std::string_view>(*body) : std::nullopt;
    router_.run_message(text, [this, request](const CommandResult& result) { serve_reply(*request, result); });
  });
}

void EngineBase::serve_reply(Exchange& request, const CommandResult& result) {
  // Failures go out with status 200 too; the page learns the outcome from the reply text.
  serve(request, {200, "application/json", reply_text(result), std::nullopt});
}

}  // namespace quarn::shell
