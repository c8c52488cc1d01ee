#pragma once
// UTF-8, which the portable code speaks, and UTF-16, which Windows and WebView2 speak.
#include <windows.h>

#include <string>
#include <string_view>

namespace quarn::shell::win32 {

// Text that is not well-formed becomes U+FFFD, as the page would show it anyway.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// A string WebView2 allocated for the caller (CoTaskMemAlloc), as UTF-8; freed here.
std::string take_co_string(LPWSTR text);

// A string property read back from an object of ours: a copy the caller frees with CoTaskMemFree.
HRESULT give_co_string(std::wstring_view value, LPWSTR* out);

}  // namespace quarn::shell::win32
