/*
 * Fills in the methods of the WebView2 doubles that give out objects, look up headers or edit a
 * menu, with the stream helpers beside them. A request is read from FakeRequestArgs through
 * FakeRequest to its headers and body; the answer is built by FakeEnvironment and comes back
 * through put_Response for the test to read. Objects go out through hand_out, which adds the
 * caller's reference, so the double keeps its own.
 */
#include "fake_webview2.h"

#include <shlwapi.h>

#include <cwchar>

namespace quarn::shell::win32::testing {

namespace {

// An object handed out through an out-parameter: one more reference, for the caller.
template <typename Interface>
HRESULT hand_out(const ComPtr<Interface>& object, Interface** out) {
  if (!out) return E_POINTER;
  *out = object.Get();
  // An empty pointer is no error: the caller gets nullptr with S_OK, which is how a request
  // without a body answers get_Content.
  if (*out) (*out)->AddRef();
  return S_OK;
}

// A stream that reads on from where it stands and refuses every other call, as a network body's may.
class ForwardStream final : public ComObjectOf<IStream, IID_IStream> {
 public:
  explicit ForwardStream(ComPtr<IStream> bytes) : bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG size, ULONG* got) override { return bytes_->Read(into, size, got); }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  // Refusing Seek shows up code that rewinds a body before reading it; Read alone reaches the
  // stream underneath.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  ComPtr<IStream> bytes_;
};

}  // namespace

ULONG references(IUnknown* object) {
  // COM has no call that just reads the count, so a reference is added and dropped again: with one
  // holder, AddRef makes 2 and Release returns 1.
  object->AddRef();
  return object->Release();
}

ComPtr<IStream> forward_stream(const std::string& bytes) {
  return adopt<IStream>(new ForwardStream(memory_stream(bytes)));
}

ComPtr<IStream> memory_stream(const std::string& bytes) {
  return adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
}

std::string read_all(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  const LARGE_INTEGER start{};
  // The result is not looked at: a stream that refuses Seek, as ForwardStream does, is read from
  // where it stands.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  char piece[4096];
  // Pieces are read until one fails or comes back empty: 5000 bytes in memory arrive as 4096, then
  // 904, then 0.
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(piece, sizeof piece, &got)) && got > 0) bytes.append(piece, got);
  return bytes;
}

const std::wstring* FakeRequestHeaders::find(LPCWSTR name) const {
  for (const auto& [key, value] : headers_) {
    // The map orders its keys by exact case, so a lookup by key would miss "range" stored as
    // "Range"; this walk finds it.
    if (_wcsicmp(key.c_str(), name) == 0) return &value;
  }
  return nullptr;
}

HRESULT FakeRequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  const std::wstring* found = find(name);
  return found ? give_co_string(*found, value) : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT FakeRequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  *value = find(name) ? TRUE : FALSE;
  return S_OK;
}

HRESULT FakeRequest::get_Content(IStream** value) {
  if (FAILED(content_result)) return content_result;
  return hand_out(content, value);
}

HRESULT FakeRequest::get_Headers(ICoreWebView2HttpRequestHeaders** value) {
  // A new object over a copy of the map on each call: headers set later show only in the next one.
  // hand_out's reference keeps it alive after this temporary pointer goes.
  return hand_out(ComPtr<ICoreWebView2HttpRequestHeaders>(make<FakeRequestHeaders>(headers)), value);
}

HRESULT FakeResponse::get_Content(IStream** value) { return hand_out(content, value); }

HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
  auto made = make<FakeResponse>();
  made->content = content;
  made->status = status;
  // Null text is taken as empty, since a std::wstring cannot be built from a null pointer.
  made->reason = reason ? reason : L"";
  made->headers = headers ? headers : L"";
  return hand_out(ComPtr<ICoreWebView2WebResourceResponse>(made), response);
}

HRESULT FakeRequestArgs::get_Request(ICoreWebView2WebResourceRequest** value) {
  return hand_out(ComPtr<ICoreWebView2WebResourceRequest>(request), value);
}

HRESULT FakeRequestArgs::put_Response(ICoreWebView2WebResourceResponse* value) {
  given = value;
  return S_OK;
}

HRESULT FakeRequestArgs::GetDeferral(ICoreWebView2Deferral** value) {
  return hand_out(ComPtr<ICoreWebView2Deferral>(deferral), value);
}

FakeMenuItems::FakeMenuItems(const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) items_.push_back(make<FakeMenuItem>(name));
}

HRESULT FakeMenuItems::get_Count(UINT32* value) {
  *value = static_cast<UINT32>(items_.size());
  return S_OK;
}

HRESULT FakeMenuItems::GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) {
  if (index >= items_.size()) return E_INVALIDARG;
  return hand_out(ComPtr<ICoreWebView2ContextMenuItem>(items_[index]), value);
}

HRESULT FakeMenuItems::RemoveValueAtIndex(UINT32 index) {
  if (index >= items_.size()) return E_INVALIDARG;
  // Later items move down by one: once index 1 of three is removed, the old index 2 is at 1. A
  // loop that removes must run from the end or stay at the index.
  items_.erase(items_.begin() + index);
  return S_OK;
}

std::vector<std::wstring> FakeMenuItems::names() const {
  std::vector<std::wstring> names;
  for (const auto& item : items_) names.push_back(item->name);
  return names;
}

HRESULT FakeMenuArgs::get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) {
  return hand_out(ComPtr<ICoreWebView2ContextMenuItemCollection>(items), value);
}

HRESULT FakeMenuArgs::get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) {
  return hand_out(ComPtr<ICoreWebView2ContextMenuTarget>(target), value);
}

HRESULT FakePermissionArgs::GetDeferral(ICoreWebView2Deferral** value) {
  return hand_out(ComPtr<ICoreWebView2Deferral>(deferral), value);
}

}  // namespace quarn::shell::win32::testing
