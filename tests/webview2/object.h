#pragma once
// The stand-in's COM objects: IUnknown over a generated stub (every method E_NOTIMPL until a class
// answers it), counted in the census; and the event handlers an object holds.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "census.h"
#include "standin_stubs.h"

namespace quarn::webview2_standin {

using shell::win32::ComPtr;

// An object answering the interfaces kIids name (a chain of single inheritance, so one pointer
// serves them all) over `Stub`.
template <typename Stub, const IID&... kIids>
class Object : public Stub {
 public:
  explicit Object(const char* kind) : counted_(kind) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !(IsEqualIID(iid, kIids) || ...)) return E_NOINTERFACE;
    *out = static_cast<Stub*>(this);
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
  virtual ~Object() = default;

 private:
  Counted counted_;
  std::atomic<ULONG> references_{1};
};

// A new object, held by the pointer returned.
template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  return shell::win32::adopt(new T(std::forward<Args>(args)...));
}

// Hands out `object` through an out-parameter, with the reference that goes with it.
template <typename Interface, typename From>
HRESULT hand_out(From* object, Interface** out) {
  if (!out) return E_POINTER;
  *out = object;
  if (object) object->AddRef();
  return S_OK;
}

// Lets go of a handler the program made for the stand-in alone: nothing else holds it any more, so
// it must end now. One that lives on holds a reference too many and is never freed.
template <typename T>
void release_last(ComPtr<T>& held, const char* what) {
  if (held && held.Detach()->Release() != 0) Census::fault(std::string(what) + " outlived its use: it leaks");
}

// The handlers registered for one event, in the order they came.
template <typename Handler>
class Handlers {
 public:
  Handlers() = default;
  Handlers(const Handlers&) = delete;
  Handlers& operator=(const Handlers&) = delete;
  ~Handlers() { clear(); }

  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    Census::check_thread("add_ of an event");
    if (!handler || !token) return E_POINTER;
    static std::atomic<INT64> next{0};
    token->value = ++next;
    list_.emplace_back(token->value, ComPtr<Handler>(handler));
    Census::handler_added();
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    Census::check_thread("remove_ of an event");
    for (auto at = list_.begin(); at != list_.end(); ++at) {
      if (at->first != token.value) continue;
      list_.erase(at);
      Census::handler_removed();
      return S_OK;
    }
    return S_OK;
  }
  // Calls every handler; one that registers or removes handlers meanwhile changes a copy's source.
  template <typename... Args>
  void raise(Args... args) {
    const auto now = list_;
    for (const auto& [token, handler] : now) handler->Invoke(args...);
  }
  // Lets go of every handler (the program's own pointer to one is gone once add_ returned).
  void clear() {
    for (auto& entry : list_) {
      Census::handler_removed();
      release_last(entry.second, "an event handler");
    }
    list_.clear();
  }

 private:
  std::vector<std::pair<INT64, ComPtr<Handler>>> list_;
};

}  // namespace quarn::webview2_standin
