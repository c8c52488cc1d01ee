#pragma once
// For tests only; the program never includes this.
#include <string>

#include "service/http_client.h"

namespace quarn {

// A session client that trusts the certificates in `ca_file` (PEM) in place of the system's bundle,
// so that a test can serve https on loopback. Peer and host verification stay on.
ClientHandle build_http_client_trusting(const std::string& ca_file, StopHandle stop = nullptr);

}  // namespace quarn
