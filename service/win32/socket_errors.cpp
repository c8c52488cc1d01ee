#include "service/socket_errors.h"

#include <winsock2.h>

namespace quarn::platform {

// libcurl reports Winsock's own number (WSAGetLastError), not the C runtime's ETIMEDOUT.
bool is_connection_timeout(long os_errno) { return os_errno == WSAETIMEDOUT; }

}  // namespace quarn::platform
