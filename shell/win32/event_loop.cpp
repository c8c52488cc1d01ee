#include "shell/event_loop.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "shell/win32/event_loop.h"

namespace quarn::shell {

namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT kQuit = WM_APP + 2;
constexpr wchar_t kClassName[] = L"ZoltQuarnMainThread";

HWND tasks_window = nullptr;
DWORD main_thread = 0;

LRESULT CALLBACK on_task_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTask) {
    const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  if (message == kQuit) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void on_main_thread(std::function<void()> task) {
  if (GetCurrentThreadId() == main_thread) {
    task();
    return;
  }
  win32::post_task(std::move(task));
}

void quit_event_loop() { PostMessageW(tasks_window, kQuit, 0, 0); }

namespace win32 {

void post_task(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // Once the window is gone the program is ending: the task has nobody left to serve. It is then
  // dropped here; off the main thread, that only happens after the main thread stopped using it.
  if (PostMessageW(tasks_window, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

bool start_event_loop() {
  main_thread = GetCurrentThreadId();
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = on_task_message;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kClassName;
  if (!RegisterClassExW(&type)) return false;
  tasks_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
  return tasks_window != nullptr;
}

int run_event_loop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace win32
}  // namespace quarn::shell
