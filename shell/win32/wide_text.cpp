/*
 * Converts between UTF-8 and UTF-16 by measuring the result first and filling a string of that
 * size second, and moves strings across COM's allocator.
 */
#include "shell/win32/wide_text.h"

#include <objbase.h>

#include <algorithm>

namespace quarn::shell::win32 {

std::wstring widen(std::string_view text) {
  // Windows reports a zero length as an error, so empty text is answered before the call.
  if (text.empty()) return {};
  // Counts UTF-16 units, not characters: a four-byte emoji gives 2. The length is passed
  // explicitly, so no terminator is counted.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::string take_co_string(LPWSTR text) {
  if (!text) return {};
  std::string utf8 = narrow(text);
  // Ownership came with the pointer, so it must not be used after this call.
  CoTaskMemFree(text);
  return utf8;
}

HRESULT give_co_string(std::wstring_view value, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((value.size() + 1) * sizeof(wchar_t)));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(value.begin(), value.end(), *out);
  (*out)[value.size()] = L'\0';
  return S_OK;
}

}  // namespace quarn::shell::win32
