#pragma once
// The shell's wiring, the same on every platform: the work of the operations the page may call
// beside the backend commands (the command list declares them and their arguments), the files this
// run saved, the call key that tells the page's own calls from anything else's, the program's own
// origin, which addresses may leave the view, the window title, the finished-run notice, and
// closing.
//
// A platform folder derives one class from EngineBase. It forwards what its window and web view
// report to the on_… functions, and implements the protected virtual functions, which act on the
// window, the view and the desktop. Everything here runs on the main thread.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/backend.h"
#include "shell/command_router.h"
#include "shell/embedded_files.h"
#include "shell/saved_files.h"
#include "shell/shell_operations.h"
#include "shell/work_notice.h"

namespace quarn::shell {

// The answer to an open_url call that names the program to open the address with.
inline constexpr const char* kOpensWithDefaultOnly = "Addresses open only with the system's default handler.";

// The header in which the bridge script sends the call key with a raw chunk: the body stays bytes.
inline constexpr const char* kCallKeyHeader = "X-Quarn-Call-Key";

// The chunk endpoint stops reading a request body beyond this many bytes. The backend's own limit
// on a chunk is far lower and gives the page its sentence; this one only keeps a runaway request
// from filling memory first.
inline constexpr std::size_t kMaxChunkBodyBytes = std::size_t{16} * 1024 * 1024;

// Something the view waits on: a bridge call or a request to the program's own origin. A platform
// subclasses it to hold whatever answers the view; the engine hands it back, once, to post_reply
// or serve, and releases it afterwards.
class Exchange {
 public:
  Exchange() = default;
  virtual ~Exchange() = default;
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
};

// A request to the program's own origin, as the platform read it.
struct WebRequest {
  std::string page_uri;  // the address the view shows now; empty when it has none
  std::string method;
  std::string path;  // percent-decoded, without the query
  std::map<std::string, std::string, std::less<>> query;
  std::optional<std::string> call_key;  // the kCallKeyHeader header, when present
};

struct WebResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::optional<std::string> content_policy;  // the page's Content-Security-Policy header
};

// Receives a request body; nullopt when it could not be read.
using BodySink = std::function<void(std::optional<std::string> body)>;

class EngineBase : private ShellOperations {
 public:
  // `files` are the embedded front-end files the program's origin serves; `bridge_script` is the
  // bridge script with the platform's message channel (shell/page_scripts.h).
  EngineBase(Backend& backend, std::span<const EmbeddedFile> files, std::string_view bridge_script);
  virtual ~EngineBase() = default;
  EngineBase(const EngineBase&) = delete;
  EngineBase& operator=(const EngineBase&) = delete;

  // The scripts to inject at document start into the top frame of the program's own pages only:
  // the bridge, holding this run's call key, and the link-click rule.
  std::vector<std::string> page_scripts() const;

  // A message on the bridge channel, with its text when it was text at all. The channel is open to
  // whatever the view shows, so the call runs only from the program's own page and with the call
  // key. The answer goes to post_reply.
  void on_message(std::unique_ptr<Exchange> call, std::string_view page_uri, std::optional<std::string_view> text);

  // A request to the program's own origin: an embedded file, a raw chunk of a reaction upload (which
  // needs the same call key as a message), or a call sent as a request instead of a message (the
  // same text, key first, and the same reply text in the answer). The answer goes to serve.
  void on_request(std::unique_ptr<Exchange> request, const WebRequest& what);

  // Whether the view may go to `uri`. Only the program's own pages stay in the view; an address
  // the user chose that may leave goes to the desktop's handler instead.
  bool on_navigation(std::string_view uri, bool user_gesture);
  // A request for a second view, which never exists: an address that may leave goes to the
  // desktop's handler.
  void on_new_window(std::string_view uri);

  // The view finished showing a page.
  void on_page_loaded();
  // The view's page process went away. A page that had loaded is shown again (reload_page), unless
  // the program ended that process itself or the window is closing: a dead view would otherwise stay
  // blank for ever. False when the view never showed a page: its runtime cannot run here, which the
  // platform then reports in its own words.
  [[nodiscard]] bool on_page_process_gone(bool ended_by_program);

  // The window title follows the page's title, which names work in progress.
  void on_title_changed(std::string_view title);
  // The user clicked a finished-run notice: the window comes forward and shows its screen.
  void on_notice_clicked(std::string_view screen);

  // The window is closing: transfers in flight end now, a save in flight removes what it wrote,
  // the commands still running answer at once, and the program quits. Once only.
  void close();

 protected:
  // Answers a request to the program's own origin.
  virtual void serve(Exchange& request, WebResponse response) = 0;
  // Reads the request's body without blocking, stopping after a little more than `limit` bytes.
  virtual void read_body(Exchange& request, std::size_t limit, BodySink done) = 0;
  // Answers a call that came as a message with the reply text the bridge script reads. A platform
  // whose page sends every call as a request never receives a message, and keeps this default.
  virtual void post_reply(Exchange& /*call*/, const std::string& /*reply*/) {}

  // Hands an address (already allowed) to the desktop's default handler.
  virtual void open_uri(const std::string& uri, ReplySink done) = 0;
  // Opens a local file with the desktop's default application for its type.
  virtual void open_file(const std::string& path, ReplySink done) = 0;
  // Shows an existing file or folder (an absolute path) in the desktop's file manager.
  virtual void reveal_path(const std::string& path, ReplySink done) = 0;

  virtual bool window_is_active() const = 0;
  // Shows a desktop notification; a click on it comes back as on_notice_clicked.
  virtual void notify(const FinishedNotice& notice) = 0;
  virtual void present_window() = 0;
  virtual void run_script(const std::string& script) = 0;
  // Loads the page the view shows again, in a new page process.
  virtual void reload_page() = 0;
  virtual void set_title(const std::string& title) = 0;
  // Ends the event loop; the program then winds down.
  virtual void quit() = 0;

 private:
  // Keeps the paths that the saving commands report, for the operations on saved files.
  void watch_saves();
  // The shell's own operations in the command list.
  void open_url(const calls::OpenUrl& call, ReplySink sink) final;
  void reveal_item(const calls::RevealItem& call, ReplySink sink) final;
  void open_saved_file(const calls::OpenSavedFile& call, ReplySink sink) final;
  void saved_file_exists(const calls::SavedFileExists& call, ReplySink sink) final;
  void notify_finished(const calls::NotifyFinished& call, ReplySink sink) final;
  void open_quietly(std::string_view uri);
  void serve_file(Exchange& request, const std::string& path);
  void take_chunk(const std::shared_ptr<Exchange>& request, const WebRequest& what);
  void take_call(const std::shared_ptr<Exchange>& request, const WebRequest& what);
  void serve_reply(Exchange& request, const CommandResult& result);

  Backend& backend_;
  std::span<const EmbeddedFile> files_;
  std::string_view bridge_script_;
  std::string content_policy_;
  CommandRouter router_;
  SavedFiles saved_files_;
  bool page_loaded_ = false;
  bool closed_ = false;
};

}  // namespace quarn::shell
