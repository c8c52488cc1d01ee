// The program's window as its own process sees it (Wine answers WM_GETICON only within the
// process, so the icons cannot be checked from outside as the rest of the window is): run inside
// a Wine desktop by wine_desktop_test.sh.
#include <gtest/gtest.h>

#include "shell/win32/window.h"

namespace quarn::shell::win32 {
namespace {

SIZE icon_size(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP colour{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return {colour.bmWidth, colour.bmHeight};
}

TEST(Window, CarriesTheProgramsIconAsItsBigAndSmallIcon) {
  Window window({});
  const UINT dpi = GetDpiForWindow(window.handle());
  struct Case {
    const char* what;
    WPARAM which;
    int width_metric, height_metric;
  };
  for (const Case& c :
       {Case{"big", ICON_BIG, SM_CXICON, SM_CYICON}, Case{"small", ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
    SCOPED_TRACE(c.what);
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window.handle(), WM_GETICON, c.which, 0));
    ASSERT_NE(icon, nullptr);
    const SIZE size = icon_size(icon);
    EXPECT_EQ(size.cx, GetSystemMetricsForDpi(c.width_metric, dpi));
    EXPECT_EQ(size.cy, GetSystemMetricsForDpi(c.height_metric, dpi));
  }
  // The notification-area icon is the small one.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window.handle(), WM_GETICON, ICON_SMALL, 0)), window.small_icon());
}

}  // namespace
}  // namespace quarn::shell::win32
