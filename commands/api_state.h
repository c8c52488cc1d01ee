#pragma once
// The one backend state object: the session client and the open reaction uploads, each behind
// its own lock (only logout holds both, client lock first), and the named saves in flight.
#include <optional>
#include <string>

#include "files/save_registry.h"
#include "files/upload_store.h"
#include "service/guarded.h"
#include "service/http_client.h"
#include "service/stop_signal.h"

namespace quarn {

struct ApiState {
  std::string service_origin;                        // no trailing slash
  Guarded<ClientHandle> client;                      // the client lock
  SharedUploadStore uploads;                         // the upload-store lock
  SaveRegistry saves;                                // saves the page may cancel by name
  StopHandle stop = std::make_shared<StopSignal>();  // set when the program closes
};

// The session client handle, or nullopt when the client lock is unusable.
std::optional<ClientHandle> session_client(ApiState& state);

}  // namespace quarn
