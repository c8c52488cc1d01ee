#pragma once
// A WebView2 handler object around a lambda. The SDK's samples build these with WRL's Callback,
// whose implements.h mingw-w64 does not ship; every handler interface has one Invoke and IUnknown,
// so this is all of it.
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace quarn::shell::win32 {

template <typename Interface, const IID& kIid, typename Function, typename Invoke = decltype(&Interface::Invoke)>
class Callback;

template <typename Interface, const IID& kIid, typename Function, typename... Args>
class Callback<Interface, kIid, Function, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public Interface {
 public:
  explicit Callback(Function function) : function_(std::move(function)) {}
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, kIid) || IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  ~Callback() = default;

  Function function_;
  std::atomic<ULONG> references_{1};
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
