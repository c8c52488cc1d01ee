// Answers a question the program puts to the user in a message box, as the user would: it waits
// for the dialog with that title on its desktop, reads the question and presses the named button.
// It runs inside the program's Wine desktop (whose windows it sees), next to the program.
//
//   answer_question <dialog title> <button text> <result file>
//
// It writes the question's text in UTF-8 to the result file once the button was pressed, and an
// empty result file when no such dialog came within a few seconds (inside Wine's virtual desktop,
// the exit status does not reach the caller).
// clang-format off
#include <windows.h>
// clang-format on

#include <fstream>
#include <string>

namespace {

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The dialog's first child of `wanted_class` whose text is `wanted_text`, or whose text is not
// empty when `wanted_text` is empty (a message box's icon is a Static control without text).
HWND child_of(HWND dialog, const std::wstring& wanted_class, const std::wstring& wanted_text) {
  struct Search {
    const std::wstring* wanted_class;
    const std::wstring* wanted_text;
    HWND found;
  } search{&wanted_class, &wanted_text, nullptr};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (_wcsicmp(class_of(child).c_str(), s.wanted_class->c_str()) != 0) return TRUE;
        const std::wstring text = text_of(child);
        if (s.wanted_text->empty() ? text.empty() : text != *s.wanted_text) return TRUE;
        s.found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The dialog titled `title` once it shows, or none after a few seconds.
HWND wait_for_dialog(const std::wstring& title) {
  for (int i = 0; i < 50; ++i) {
    HWND dialog = FindWindowW(L"#32770", title.c_str());
    if (dialog && IsWindowVisible(dialog)) return dialog;
    Sleep(100);
  }
  return nullptr;
}

// Presses the button and gives the question, or gives "" when there is no such dialog or button.
std::wstring answer(const std::wstring& title, const std::wstring& button_text) {
  HWND dialog = wait_for_dialog(title);
  HWND button = dialog ? child_of(dialog, L"Button", button_text) : nullptr;
  HWND question = dialog ? child_of(dialog, L"Static", L"") : nullptr;
  if (!button || !question) return {};
  const std::wstring asked = text_of(question);
  // What a click on the button sends its dialog.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return asked;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  // Written whole under another name, then moved: the result file's being there says the helper is done.
  const std::wstring result = argv[3];
  const std::wstring written = result + L".part";
  std::ofstream(written.c_str(), std::ios::binary) << utf8(answer(argv[1], argv[2]));
  MoveFileExW(written.c_str(), result.c_str(), MOVEFILE_REPLACE_EXISTING);
  return 0;
}
