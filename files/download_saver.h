#pragma once
// Streams one file from the service into the Downloads folder.
#include <string>
#include <string_view>

#include "service/command_result.h"
#include "service/http_client.h"

namespace quarn {

// GETs `path` (already allowed by check_service_path) from `origin` with `client` and saves the
// answer under a free name made from `filename`; succeeds with {"path": saved path}. A refusal
// answers with the service's own sentence, and a save that does not finish leaves nothing behind.
CommandResult download_into_downloads(HttpClient& client, const std::string& origin, std::string_view path,
                                      std::string_view filename);

}  // namespace quarn
