#pragma once
// The program's one top-level window: its size in logical pixels at the monitor's DPI, its minimum
// size, its icons, and the messages the rest of the shell acts on.
#include <windows.h>

#include <functional>
#include <string>

namespace quarn::shell::win32 {

struct WindowEvents {
  std::function<void(RECT client)> resized;  // the client area, for the web view
  std::function<void()> close_requested;     // the close button, Alt+F4, the taskbar
  std::function<void()> activated;
  std::function<void()> notice_clicked;  // the finished-run notice (shell/win32/notice.h)
};

class Window {
 public:
  explicit Window(WindowEvents events);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND handle() const { return handle_; }
  HICON small_icon() const { return small_icon_; }
  RECT client() const;
  bool is_active() const;
  void present();
  void set_title(const std::string& title);
  // After close_requested: the window goes away.
  void destroy();

 private:
  static LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void set_icons();

  WindowEvents events_;
  HWND handle_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
};

}  // namespace quarn::shell::win32
