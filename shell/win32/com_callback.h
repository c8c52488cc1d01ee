#pragma once
// A WebView2 handler object around a lambda, as WRL's Callback would make it (mingw-w64 does not
// ship WRL's implements.h): every handler interface has one Invoke besides IUnknown.
#include <windows.h>
#include <wrl/client.h>

#include <utility>

#include "shell/win32/com_object.h"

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
Microsoft::WRL::ComPtr<Interface> callback(Function function) {
  Microsoft::WRL::ComPtr<Interface> handler;
  handler.Attach(new Callback<Interface, kIid, Function>(std::move(function)));
  return handler;
}

// `from` as another of its interfaces; empty when it has not that one. (mingw-w64 knows no
// __uuidof for the SDK's interfaces, so ComPtr::As cannot name them.)
template <typename Interface, typename From>
Microsoft::WRL::ComPtr<Interface> query(const Microsoft::WRL::ComPtr<From>& from, const IID& iid) {
  Microsoft::WRL::ComPtr<Interface> to;
  if (from) from->QueryInterface(iid, reinterpret_cast<void**>(to.GetAddressOf()));
  return to;
}

}  // namespace quarn::shell::win32
