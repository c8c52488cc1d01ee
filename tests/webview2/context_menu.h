#pragma once
// ContextMenuRequested as WebView2 raises it: the menu the runtime would show for what the page
// was right-clicked on (its items named as WebView2 names them), which the program may trim or
// take over. What is left shown afterwards goes back to the host.
#include <string>
#include <vector>

#include "link.h"
#include "object.h"

namespace quarn::webview2_standin {

class MenuItem final : public Object<StubICoreWebView2ContextMenuItem, IID_ICoreWebView2ContextMenuItem> {
 public:
  explicit MenuItem(std::wstring name) : Object("context menu item"), name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) override;
  const std::wstring& name() const { return name_; }

 private:
  std::wstring name_;
};

class MenuItems final
    : public Object<StubICoreWebView2ContextMenuItemCollection, IID_ICoreWebView2ContextMenuItemCollection> {
 public:
  explicit MenuItems(const std::vector<std::string>& names);
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) override;
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override;
  Json names() const;

 private:
  std::vector<ComPtr<MenuItem>> items_;
};

class MenuTarget final : public Object<StubICoreWebView2ContextMenuTarget, IID_ICoreWebView2ContextMenuTarget> {
 public:
  explicit MenuTarget(bool editable) : Object("context menu target"), editable_(editable) {}
  HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* value) override;

 private:
  bool editable_;
};

class ContextMenuArgs final
    : public Object<StubICoreWebView2ContextMenuRequestedEventArgs, IID_ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  // `event` is the host's report: whether the target is editable and the items of its menu.
  explicit ContextMenuArgs(const Json& event);
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) override;
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  // After the handlers: the item names WebView2 shows now, or null when the program took the
  // menu over (handled), so that WebView2 shows none.
  Json shown() const;

 private:
  ComPtr<MenuItems> items_;
  ComPtr<MenuTarget> target_;
  bool handled_ = false;
};

}  // namespace quarn::webview2_standin
