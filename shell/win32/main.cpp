// ZOLT Quarn for Windows: one window holding a WebView2 view that shows the embedded front end.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
// clang-format on

#include <cstdio>
#include <memory>
#include <string>

#include "commands/backend.h"
#include "shell/app_config.h"
#include "shell/program_run.h"
#include "shell/run_status.h"
#include "shell/win32/event_loop.h"
#include "shell/win32/main_window.h"
#include "shell/win32/web_view_setup.h"
#include "shell/win32/wide_text.h"

namespace {

using namespace quarn::shell;

// Without the runtime there is no window to show anything in: the user learns why, and where to
// get it, from a message box of the program's own.
void tell_runtime_missing(HWND owner) {
  const std::wstring text = std::wstring(
                                L"The WebView2 runtime was not found. ZOLT Quarn needs it to show its window.\n\n"
                                L"Install the WebView2 runtime from ") +
                            win32::kRuntimeDownloadUrl + L" and start ZOLT Quarn again.";
  MessageBoxW(owner, text.c_str(), win32::widen(kProductName).c_str(), MB_OK | MB_ICONERROR);
}

std::string hresult_text(HRESULT error) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(error));
  return text;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (!carries_page(kEmbeddedFileTable)) return kNoPageStatus;
  // Windows groups the taskbar entries, and the Start-menu shortcut, by this id.
  SetCurrentProcessExplicitAppUserModelID(win32::widen(kAppId).c_str());
  // WebView2 and the shell's folder view need a single-threaded apartment on the window's thread.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    print_failure("COM could not be initialised");
    return 1;
  }
  if (!win32::start_event_loop()) {
    print_failure("the event loop could not be created");
    return 1;
  }

  int status = 0;
  {  // the window and the backend go before the apartment closes
    ProgramRun run;
    // The message is the window's own (modal to it), even when creating the view fails before the
    // window's constructor has returned.
    run.start([](quarn::Backend& backend) {
      return std::make_unique<win32::MainWindow>(backend, [](HWND owner, HRESULT error, bool runtime_missing) {
        if (runtime_missing) tell_runtime_missing(owner);
        fail_run(runtime_missing ? "the WebView2 runtime was not found (" + hresult_text(error) + ")"
                                 : "the web view could not be created (" + hresult_text(error) + ")");
      });
    });
    status = run.finish(win32::run_event_loop());
  }
  CoUninitialize();
  return status;
}
