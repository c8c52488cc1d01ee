#pragma once
// The one backend state object: the session client and the open reaction uploads, each behind
// its own lock. Only logout holds both, client lock first.
#include <string>

#include "files/upload_store.h"
#include "service/guarded.h"
#include "service/http_client.h"
#include "service/stop_signal.h"

namespace quarn {

struct ApiState {
  std::string service_origin;                        // no trailing slash
  Guarded<ClientHandle> client;                      // the client lock
  Guarded<UploadStore> uploads;                      // the upload-store lock
  StopHandle stop = std::make_shared<StopSignal>();  // set when the program closes
};

}  // namespace quarn
