#pragma once
// What an operating system's error number from a failed socket call means. The client reads the
// number libcurl reports and asks here; the values differ per system (ETIMEDOUT on POSIX,
// WSAETIMEDOUT on Windows), so posix/ implements this for Linux and win32/ for Windows.

namespace quarn::platform {

// True when the number says the connection timed out.
bool is_connection_timeout(long os_errno);

}  // namespace quarn::platform
