// Which of WebView2's context-menu items the window keeps, against a stand-in for the SDK's menu.
#include <gtest/gtest.h>

#include "fake_webview2.h"
#include "shell/win32/context_menu.h"

namespace quarn::shell::win32 {
namespace {

// Names WebView2 gives its items (a selection inside a text field, then a link on the page).
const std::vector<std::wstring> kOffered = {L"emoji",      L"undo",       L"redo",
                                            L"cut",        L"copy",       L"paste",
                                            L"selectAll",  L"spellCheck", L"openLinkInNewWindow",
                                            L"saveLinkAs", L"print",      L"inspectElement"};

TEST(ContextMenu, KeepsOnlyTheEditItemsAndOnlyInATextField) {
  struct Case {
    const char* what;
    bool editable;
    std::vector<std::wstring> offered, kept;
    bool handled;  // handled: WebView2 shows no menu at all
  };
  const Case cases[] = {
      {"a text field", true, kOffered, {L"cut", L"copy", L"paste", L"selectAll"}, false},
      {"a text field offering no edit item", true, {L"inspectElement", L"print"}, {}, false},
      {"the page", false, kOffered, kOffered, true},
      {"a link",
       false,
       {L"openLinkInNewWindow", L"copyLinkLocation"},
       {L"openLinkInNewWindow", L"copyLinkLocation"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto args = testing::make<testing::FakeMenuArgs>(c.editable, c.offered);
    keep_edit_items(args.Get());
    EXPECT_EQ(args->items->names(), c.kept);
    EXPECT_EQ(args->handled, c.handled);
  }
}

}  // namespace
}  // namespace quarn::shell::win32
