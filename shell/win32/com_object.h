#pragma once
// IUnknown for COM objects of our own: the handlers and options given to WebView2, and the tests'
// stand-ins for the SDK's objects. mingw-w64 ships no WRL implements.h, which would otherwise do
// this.
#include <windows.h>

#include <atomic>

namespace quarn::shell::win32 {

// An object implementing every interface in `Interfaces`; as() says which IID names which of them.
// The three IUnknown methods here override those of all the bases at once.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = as(iid);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Only Release ends an object, and it is a subclass that it ends.
  virtual ~ComObject() = default;
  // The object as the interface `iid` names (IUnknown included), or nullptr.
  virtual void* as(REFIID iid) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

// An object implementing the one interface `kIid` names.
template <typename Interface, const IID& kIid>
class ComObjectOf : public ComObject<Interface> {
 protected:
  void* as(REFIID iid) override {
    return IsEqualIID(iid, kIid) || IsEqualIID(iid, IID_IUnknown) ? static_cast<Interface*>(this) : nullptr;
  }
};

}  // namespace quarn::shell::win32
