#pragma once
// The stand-in's line to its host on the Linux side: JSON lines over a loopback socket (the port is
// QUARN_STANDIN_PORT). What the host reports arrives on the socket's own thread and is handed to the
// UI thread through a hidden window, so every event is raised where WebView2 raises its events.
#include <windows.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace quarn::webview2_standin {

using Json = nlohmann::json;

class Link {
 public:
  // Connects, on the UI thread; `on_event` then runs there for each message from the host.
  static bool open(std::function<void(const Json&)> on_event);
  static void send(const Json& message);
  // Runs `task` on the UI thread later, as WebView2 calls its completion handlers.
  static void later(std::function<void()> task);
};

}  // namespace quarn::webview2_standin
