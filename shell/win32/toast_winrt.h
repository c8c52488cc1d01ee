#pragma once
// The Windows Runtime half of the finished-run toast, written in C: the Windows SDK's C++
// declarations of these interfaces are MSVC's dialect (enum declarations g++ rejects), its C
// declarations compile with mingw-w64's gcc. This half only calls; what to do with the answers is
// toast.h's.
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QuarnToaster QuarnToaster;

// A click on any toast shown through the toaster posts (message, wparam, lparam) to the window.
// Fails where the toast classes cannot be activated (no Windows Runtime, or COM not initialised).
HRESULT quarn_toaster_open(const wchar_t* app_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                           QuarnToaster** toaster);
// Whether Windows shows this program's toasts: only if a Start-menu shortcut carries its
// AppUserModelID, and the user has not turned them off.
HRESULT quarn_toaster_enabled(QuarnToaster* toaster, BOOL* enabled);
HRESULT quarn_toaster_show(QuarnToaster* toaster, const wchar_t* title, const wchar_t* body);
void quarn_toaster_close(QuarnToaster* toaster);

#ifdef __cplusplus
}
#endif
