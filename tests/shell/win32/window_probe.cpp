// Starts the Windows program and looks at it from outside, as a user's desktop would: its window's
// size and smallest size, its version resource, the common-controls library it loaded, and the
// message it shows, owned by that window, when the WebView2 runtime is missing, which it then
// closes. No WebView2 runtime exists where this runs, so that message is where the program's start
// must end.
//
//   window_probe <program.exe> <result file> [--message-only]
//
// It writes "ok" or the first failure to the result file (run inside Wine's virtual desktop, its own
// exit status does not reach the caller).
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMessage[] = L"The WebView2 runtime was not found";
constexpr wchar_t kAddress[] = L"https://developer.microsoft.com/microsoft-edge/webview2/";

struct Failure {
  std::string what;
};

void expect(bool condition, const std::string& what) {
  if (!condition) throw Failure{what};
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The process's visible top-level window of class `wanted` (or of any other class when `other`).
HWND find_window(DWORD process, const std::wstring& wanted, bool other) {
  struct Search {
    DWORD process;
    const std::wstring* wanted;
    bool other;
    HWND found;
  } search{process, &wanted, other, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !IsWindowVisible(window)) return TRUE;
        if ((class_of(window) == *s.wanted) == s.other) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND wait_for_window(DWORD process, const std::wstring& wanted, bool other) {
  for (int i = 0; i < 600; ++i) {
    if (HWND window = find_window(process, wanted, other)) return window;
    Sleep(100);
  }
  return nullptr;
}

SIZE client_size(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

std::string size_text(SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

std::wstring version_value(const std::wstring& program, const wchar_t* name) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(program.c_str(), 0, size, block.data())) return {};
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
  return value;
}

// Where the process loaded comctl32.dll from, lower case.
std::wstring common_controls_path(HANDLE process) {
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL)) return {};
  for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameExW(process, modules[i], path, MAX_PATH);
    std::wstring lower(path);
    for (auto& c : lower) c = static_cast<wchar_t>(towlower(c));
    if (lower.size() >= 12 && lower.compare(lower.size() - 12, 12, L"comctl32.dll") == 0) return lower;
  }
  return {};
}

void check_window(HWND window, const std::wstring& program, HANDLE process) {
  expect(client_size(window).cx == 1180 && client_size(window).cy == 780,
         "the window opened at " + size_text(client_size(window)) + ", not 1180x780");
  SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const SIZE least = client_size(window);
  expect(least.cx == 960 && least.cy == 640, "made as small as it goes, the window is " + size_text(least));

  expect(version_value(program, L"ProductVersion") == L"1.0.4", "the version resource does not say 1.0.4");
  expect(version_value(program, L"ProductName") == L"ZOLT Quarn", "the version resource does not name ZOLT Quarn");
  // The manifest asks for common controls 6, which Windows loads from its side-by-side folder.
  const std::wstring controls = common_controls_path(process);
  expect(controls.find(L"\\winsxs\\") != std::wstring::npos,
         "comctl32 was not loaded from the side-by-side folder: " + std::string(controls.begin(), controls.end()));
}

// The message box's text, from its static controls.
std::wstring message_text(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        *reinterpret_cast<std::wstring*>(data) += text_of(child) + L"\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// From the message box on: the window behind it, then closing the message ends the program.
void check_start(const PROCESS_INFORMATION& started, const std::wstring& program, bool message_only) {
  HWND box = wait_for_window(started.dwProcessId, L"#32770", false);
  expect(box != nullptr, "no message box appeared");
  const std::wstring text = message_text(box);
  expect(text.find(kMessage) != std::wstring::npos, "the message box does not say the runtime was not found");
  expect(text.find(kAddress) != std::wstring::npos, "the message box does not give the runtime's address");

  if (!message_only) {
    HWND window = find_window(started.dwProcessId, L"#32770", true);
    expect(window != nullptr, "the program showed no window of its own");
    // Modal to the window: it cannot fall behind it, and the window takes no clicks meanwhile.
    expect(GetWindow(box, GW_OWNER) == window, "the message box does not belong to the program's window");
    check_window(window, program, started.hProcess);
  }

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  expect(WaitForSingleObject(started.hProcess, 30000) == WAIT_OBJECT_0,
         "the program did not end once the message closed");
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  expect(status == 1, "the program ended with status " + std::to_string(status) + ", not the start-up failure 1");
}

void probe(const std::wstring& program, bool message_only) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::wstring command = L"\"" + program + L"\"";
  expect(
      CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started),
      "the program did not start");
  CloseHandle(started.hThread);
  try {
    check_start(started, program, message_only);
  } catch (const Failure&) {
    // A program left waiting on its message would keep the virtual desktop, and the test, open.
    TerminateProcess(started.hProcess, 99);
    CloseHandle(started.hProcess);
    throw;
  }
  CloseHandle(started.hProcess);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  std::ofstream result(argv[2], std::ios::binary);
  try {
    probe(argv[1], argc > 3 && std::wcscmp(argv[3], L"--message-only") == 0);
    result << "ok\n";
    return 0;
  } catch (const Failure& failure) {
    result << failure.what << "\n";
    return 1;
  }
}
