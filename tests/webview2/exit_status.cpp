// Runs a program and writes its exit status to a file. A program started inside Wine's virtual
// desktop (`wine explorer /desktop=…`) has no way to hand its status back: the desktop ends with a
// status of its own, and only once every window in it has closed.
//
//   exit_status.exe <status file> <program>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <memory>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                &LocalFree);
  if (!arguments || count != 3) return 2;
  const LPWSTR* argv = arguments.get();
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(argv[2], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return 3;
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  const BOOL known = GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hProcess);
  if (!known) return 4;
  FILE* file = _wfopen(argv[1], L"w");
  if (!file) return 5;
  std::fprintf(file, "%lu\n", static_cast<unsigned long>(status));
  std::fclose(file);
  return 0;
}
