#pragma once
// A WebView2 handler object around a lambda, as WRL's Callback would make it (mingw-w64 does not
// ship WRL's implements.h): every handler interface has one Invoke besides IUnknown.
#include <windows.h>

#include <utility>

#include "shell/win32/com_object.h"
#include "shell/win32/com_ptr.h"

namespace quarn::shell::win32 {

template <typename Interface, const IID& kIid, typename Function, typename Invoke = decltype(&Interface::Invoke)>
class Callback;

template <typename Interface, const IID& kIid, typename Function, typename... Args>
class Callback<Interface, kIid, Function, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObjectOf<Interface, kIid> {
 public:
  explicit Callback(Function function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  Function function_;
};

// A new handler, held by the pointer returned.
template <typename Interface, const IID& kIid, typename Function>
ComPtr<Interface> callback(Function function) {
  return adopt<Interface>(new Callback<Interface, kIid, Function>(std::move(function)));
}

// `from` as another of its interfaces; empty when it has not that one. (mingw-w64 knows no
// __uuidof for the SDK's interfaces, so ComPtr::As cannot name them.)
template <typename Interface, typename From>
ComPtr<Interface> query(const ComPtr<From>& from, const IID& iid) {
  ComPtr<Interface> to;
  if (from) from->QueryInterface(iid, reinterpret_cast<void**>(to.GetAddressOf()));
  return to;
}

}  // namespace quarn::shell::win32
