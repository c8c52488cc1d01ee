#pragma once
// This process's open TCP connections on a loopback port, found among its open descriptors, so
// that a test can check how a server or a client in the process set them up. Linux only: it reads
// /proc/self/fd.
#include <vector>

namespace quarn::test {

// Which end of the connections to look at: the server's (its local port is `port`; the listener
// itself is not a connection) or the client's (its peer's port is `port`).
enum class ConnectionEnd { server, client };

// For each such connection, whether it sends small writes at once (TCP_NODELAY) instead of holding
// them back until the peer acknowledges what went before.
std::vector<bool> connections_nodelay(int port, ConnectionEnd end);

}  // namespace quarn::test
