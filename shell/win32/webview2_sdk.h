#pragma once
// The WebView2 SDK's header, as every file of the shell includes it (the SDK folder is a system
// include folder, so its MSVC-only pragmas pass quietly; sdk_shim/ supplies its one include whose
// name differs in case).
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <WebView2.h>
// clang-format on
#include "shell/win32/com_ptr.h"
