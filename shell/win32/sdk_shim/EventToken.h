// The WebView2 SDK's header includes "EventToken.h", as the Windows SDK spells it; mingw-w64 ships
// the same declarations as <eventtoken.h>, and its file system here tells the cases apart.
#include <eventtoken.h>
