/*
 * Presents a context menu to the program from the item names and the editable flag in the host's
 * event. ContextMenuArgs makes its collection and its target once and hands out those same objects
 * on each call. An item removed through the collection is therefore missing from what shown gives,
 * which is why shown is to be read after the handlers have run.
 */
#include "context_menu.h"

#include "shell/win32/wide_text.h"

namespace quarn::webview2_standin {

using shell::win32::give_co_string;
using shell::win32::narrow;
using shell::win32::widen;

HRESULT MenuItem::get_Name(LPWSTR* value) {
  Census::check_thread("ICoreWebView2ContextMenuItem::get_Name");
  return give_co_string(name_, value);
}

HRESULT MenuItem::get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) {
  Census::check_thread("ICoreWebView2ContextMenuItem::get_Kind");
  if (!value) return E_POINTER;
  *value = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
  return S_OK;
}

MenuItems::MenuItems(const std::vector<std::string>& names) : Object("context menu items") {
  for (const std::string& name : names) items_.push_back(make<MenuItem>(widen(name)));
}

HRESULT MenuItems::get_Count(UINT32* value) {
  Census::check_thread("ICoreWebView2ContextMenuItemCollection::get_Count");
  if (!value) return E_POINTER;
  *value = static_cast<UINT32>(items_.size());
  return S_OK;
}

HRESULT MenuItems::GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) {
  Census::check_thread("ICoreWebView2ContextMenuItemCollection::GetValueAtIndex");
  if (index >= items_.size()) return E_INVALIDARG;
  return hand_out(items_[index].Get(), value);
}

HRESULT MenuItems::RemoveValueAtIndex(UINT32 index) {
  Census::check_thread("ICoreWebView2ContextMenuItemCollection::RemoveValueAtIndex");
  if (index >= items_.size()) return E_INVALIDARG;
  // The items behind it move down by one: with three items, removing index 0 puts the former index
  // 1 at 0. A caller that removes while walking upwards must not advance after a removal.
  items_.erase(items_.begin() + index);
  return S_OK;
}

Json MenuItems::names() const {
  Json names = Json::array();
  for (const auto& item : items_) names.push_back(narrow(item->name()));
  return names;
}

HRESULT MenuTarget::get_IsEditable(BOOL* value) {
  Census::check_thread("ICoreWebView2ContextMenuTarget::get_IsEditable");
  if (!value) return E_POINTER;
  *value = editable_ ? TRUE : FALSE;
  return S_OK;
}

// A key missing from the event stands for an empty menu or for a target that is not editable.
ContextMenuArgs::ContextMenuArgs(const Json& event)
    : Object("context menu event"),
      items_(make<MenuItems>(event.value("items", std::vector<std::string>{}))),
      target_(make<MenuTarget>(event.value("editable", false))) {}

HRESULT ContextMenuArgs::get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) {
  Census::check_thread("ICoreWebView2ContextMenuRequestedEventArgs::get_MenuItems");
  return hand_out(items_.Get(), value);
}

HRESULT ContextMenuArgs::get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) {
  Census::check_thread("ICoreWebView2ContextMenuRequestedEventArgs::get_ContextMenuTarget");
  return hand_out(target_.Get(), value);
}

HRESULT ContextMenuArgs::get_Handled(BOOL* value) {
  if (!value) return E_POINTER;
  *value = handled_ ? TRUE : FALSE;
  return S_OK;
}

HRESULT ContextMenuArgs::put_Handled(BOOL value) {
  Census::check_thread("ICoreWebView2ContextMenuRequestedEventArgs::put_Handled");
  // Any value but 0 counts as handled, so 5 put here reads back as TRUE, which is 1.
  handled_ = value != FALSE;
  return S_OK;
}

// An empty array differs from null: the program removed every item but did not take the menu over.
Json ContextMenuArgs::shown() const { return handled_ ? Json() : items_->names(); }

}  // namespace quarn::webview2_standin
