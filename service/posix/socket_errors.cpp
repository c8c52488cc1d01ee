/*
 * Compares the error number with POSIX's ETIMEDOUT; no other number matches.
 */
#include "service/socket_errors.h"

#include <cerrno>

namespace quarn::platform {

bool is_connection_timeout(long os_errno) { return os_errno == ETIMEDOUT; }

}  // namespace quarn::platform
