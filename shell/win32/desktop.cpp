/*
 * Hands addresses, files and folders to the Windows shell and reports the outcome to the caller's
 * sink before returning. Addresses and files share one ShellExecuteExW path, while showing a file
 * in its folder works on a shell item list. A failure becomes a sentence that ends in the system's
 * own error text.
 */
#include "shell/win32/desktop.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include "shell/win32/wide_text.h"

namespace quarn::shell::win32 {

namespace {

// The Windows error as a clause for the page: " (The system cannot find the file specified.)".
std::string error_clause(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // With no text for the code, the pointer stays null and the size 0, so the clause shrinks to a
  // full stop.
  std::wstring message(text ? text : L"", size);
  LocalFree(text);
  // System messages end in a line break, which would otherwise land before the closing
  // parenthesis.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  return message.empty() ? "." : " (" + narrow(message) + ").";
}

// ShellExecuteExW with no dialog of its own: a failure goes back to the page as a sentence.
void shell_open(const std::wstring& file, const std::wstring& parameters, const std::string& failure,
                const ReplySink& done) {
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  // SEE_MASK_NOASYNC makes the call finish its work before it returns, so the result can be
  // reported right away.
  run.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  run.lpVerb = L"open";
  run.lpFile = file.c_str();
  run.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  run.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&run)) {
    done(CommandResult::success(nullptr));
  } else {
    done(CommandResult::failure(failure + error_clause(GetLastError())));
  }
}

}  // namespace

void open_address(const std::string& uri, const ReplySink& done) {
  shell_open(widen(uri), {}, "The address could not be opened", done);
}

void open_with_default(const std::string& path, const ReplySink& done) {
  shell_open(widen(path), {}, "The file could not be opened", done);
}

void show_in_folder(const std::string& path, const ReplySink& done) {
  PIDLIST_ABSOLUTE item = nullptr;
  HRESULT result = SHParseDisplayName(widen(path).c_str(), nullptr, &item, 0, nullptr);
  if (SUCCEEDED(result)) {
    // With a count of 0 the list names the item itself: its parent folder is opened and the item
    // selected there.
    result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(result)) {
    done(CommandResult::success(nullptr));
  } else {
    // HRESULT_CODE keeps the low 16 bits, so 0x80070002 is looked up as Windows error 2.
    done(CommandResult::failure("The folder could not be opened" + error_clause(HRESULT_CODE(result))));
  }
}

}  // namespace quarn::shell::win32
