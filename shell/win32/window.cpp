/*
 * Creates the window, sizes it for its monitor and turns its messages into the owner's callbacks.
 * Windows calls the static on_message, which finds the Window through the pointer stored in the
 * handle's user data and passes the message to handle_message. handle_ is set by the first message
 * that carries that pointer and cleared by the last one, so it also tells whether the window still
 * exists. Callbacks run on the window's thread, and some can run before the constructor returns,
 * as sizing and showing the window send messages.
 */
#include "shell/win32/window.h"

#include <stdexcept>

#include "shell/app_config.h"
#include "shell/win32/notice.h"
#include "shell/win32/resources.h"
#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

constexpr wchar_t kClassName[] = L"ZoltQuarnMain";

// Logical pixels at `dpi` (96 is 100 %).
int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// The outer size whose client area is `width` × `height` logical pixels at `dpi`.
SIZE outer_size(int width, int height, DWORD style, UINT dpi) {
  // At 144 dpi, 800 logical pixels become 800 × 144 / 96 = 1200. The adjustment then moves the
  // edges outwards, so left and top can turn negative and the size has to be taken as a
  // difference.
  RECT frame{0, 0, scaled(width, dpi), scaled(height, dpi)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void register_class(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour is given as its index plus one, so that it cannot be confused with a null
  // brush.
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  type.lpszClassName = kClassName;
  // A class left registered by an earlier Window is fine to use again, so that error is let
  // through.
  if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("the window class could not be registered");
  }
}

}  // namespace

Window::Window(WindowEvents events) : events_(std::move(events)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  register_class(instance, &Window::on_message);
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  // The size is set once the window knows its monitor (and so its DPI); Windows picks the place.
  handle_ = CreateWindowExW(0, kClassName, widen(kProductName).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (!handle_) throw std::runtime_error("the window could not be created");
  const SIZE size = outer_size(kDefaultWidth, kDefaultHeight, kStyle, GetDpiForWindow(handle_));
  SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  set_icons();
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
}

Window::~Window() {
  // The window goes first, as it uses the icons until it is destroyed.
  destroy();
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
}

// The program's icon resource at the system's large and small icon sizes, as both window icons.
void Window::set_icons() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const UINT dpi = GetDpiForWindow(handle_);
  // Loaded without LR_SHARED, so the icons belong to this object and the destructor has to free
  // them. One that fails to load stays null and is not set.
  big_icon_ =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                    GetSystemMetricsForDpi(SM_CXICON, dpi), GetSystemMetricsForDpi(SM_CYICON, dpi), 0));
  small_icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                                              GetSystemMetricsForDpi(SM_CXSMICON, dpi),
                                              GetSystemMetricsForDpi(SM_CYSMICON, dpi), 0));
  if (big_icon_) SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
  if (small_icon_) SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
}

RECT Window::client() const {
  RECT area{};
  GetClientRect(handle_, &area);
  return area;
}

// The null check matters: GetForegroundWindow can return null too, which would match a destroyed
// window's handle.
bool Window::is_active() const { return handle_ && GetForegroundWindow() == handle_; }

void Window::present() {
  if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
  SetForegroundWindow(handle_);
}

void Window::set_title(const std::string& title) { SetWindowTextW(handle_, widen(title).c_str()); }

void Window::destroy() {
  // Does nothing once the window is gone, because WM_NCDESTROY has cleared handle_; the destructor
  // can therefore follow an earlier call.
  if (handle_) DestroyWindow(handle_);
}

LRESULT CALLBACK Window::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // This is the `this` given to CreateWindowExW. handle_ is set here because messages arrive
    // before that call returns.
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, such as the first WM_GETMINMAXINFO, and those after WM_NCDESTROY
  // find no object and get the default handling.
  return self ? self->handle_message(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Kept apart from handle_, which WM_NCDESTROY clears before the default procedure below still
  // needs the handle.
  const HWND window = handle_;
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The minimum applies to the client area, so the frame is added at the current DPI before
      // Windows gets the limit.
      const SIZE least = outer_size(kMinWidth, kMinHeight, WS_OVERLAPPEDWINDOW, GetDpiForWindow(handle_));
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    // Another monitor's DPI: Windows proposes the rectangle that keeps the logical size.
    case WM_DPICHANGED: {
      const RECT* proposed = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(handle_, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                   proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (events_.resized) events_.resized(client());
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && events_.activated) events_.activated();
      // Goes on to the default procedure, which gives the activated window the keyboard focus.
      break;
    case kNoticeMessage:
      if (LOWORD(lparam) == NIN_BALLOONUSERCLICK && events_.notice_clicked) events_.notice_clicked();
      return 0;
    case WM_CLOSE:
      if (events_.close_requested) events_.close_requested();
      // Returning without the default procedure keeps the window open; it closes only when the
      // owner calls destroy().
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace quarn::shell::win32
