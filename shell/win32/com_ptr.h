#pragma once
// The shell's COM pointer, and the one way it takes over a reference it is handed.
#include <windows.h>
#include <wrl/client.h>

namespace quarn::shell::win32 {

using Microsoft::WRL::ComPtr;

// A pointer that takes over the reference `object` came with (from `new`, or from a function that
// hands out a new reference), without adding one. Debian's mingw-w64 ComPtr::Attach adds a reference
// of its own, unlike Microsoft's, so every object attached with it would never be freed.
template <typename Interface>
ComPtr<Interface> adopt(Interface* object) {
  ComPtr<Interface> held;
  *held.GetAddressOf() = object;
  return held;
}

}  // namespace quarn::shell::win32
