#pragma once
// The /__test/ controls: registered only with --test-controls and answered only to loopback peers.
#include <httplib.h>

namespace devservice {

struct ServiceState;

void add_control_routes(httplib::Server& server, ServiceState& state);

}  // namespace devservice
