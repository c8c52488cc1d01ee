/*
 * Moves JSON messages between the host's socket and the UI thread. A detached thread splits what
 * it receives into lines, parses them and posts them to a message-only window, whose procedure
 * calls the event handler. Tasks for later take the same way through the window. What is posted is
 * a raw heap pointer, owned by the message until the procedure takes it back. `open` comes first,
 * since it makes both the window and the connection.
 */
#include "link.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quarn::webview2_standin {

namespace {

constexpr UINT kEvent = WM_APP + 1;
constexpr UINT kTask = WM_APP + 2;

SOCKET host = INVALID_SOCKET;
HWND window = nullptr;
std::mutex sending;
std::function<void(const Json&)> handle_event;

LRESULT CALLBACK on_message(HWND to, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kEvent) {
    // Takes back the object the sender released, so it is freed even if the handler throws.
    const std::unique_ptr<Json> event(reinterpret_cast<Json*>(lparam));
    if (handle_event) handle_event(*event);
    return 0;
  }
  if (message == kTask) {
    const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(to, message, wparam, lparam);
}

// The socket's thread: one JSON text a line, each posted to the UI thread.
void read_lines() {
  std::string pending;
  char piece[64 * 1024];
  for (;;) {
    const int got = recv(host, piece, sizeof piece, 0);
    if (got <= 0) return;
    pending.append(piece, got);
    // One recv may bring several lines or part of one: after `{}\n{"a` the first is posted and
    // `{"a` waits in pending.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      auto event = std::make_unique<Json>(Json::parse(pending.substr(0, end), nullptr, false));
      pending.erase(0, end + 1);
      // Ownership passes only if the post succeeds; otherwise the unique_ptr still frees the
      // event. Text that is not JSON is dropped here.
      if (!event->is_discarded() && PostMessageW(window, kEvent, 0, reinterpret_cast<LPARAM>(event.get()))) {
        event.release();
      }
    }
  }
}

}  // namespace

bool Link::open(std::function<void(const Json&)> on_event) {
  if (window) return true;
  handle_event = std::move(on_event);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = on_message;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"QuarnWebView2StandIn";
  RegisterClassExW(&type);
  window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
  wchar_t port[16];
  if (!window || GetEnvironmentVariableW(L"QUARN_STANDIN_PORT", port, 16) == 0) return false;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  host = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(_wtoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (host == INVALID_SOCKET || connect(host, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  std::thread(read_lines).detach();
  return true;
}

void Link::send(const Json& message) {
  if (host == INVALID_SOCKET) return;
  // Invalid UTF-8 is replaced, where the default would throw. Line breaks inside strings are
  // escaped by dump, so the added one is the only one.
  const std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  const std::lock_guard held(sending);
  for (std::size_t sent = 0; sent < line.size();) {
    const int wrote = ::send(host, line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
}

void Link::later(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  if (PostMessageW(window, kTask, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

}  // namespace quarn::webview2_standin
