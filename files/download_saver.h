#pragma once
// Streams one file from the service into the Downloads folder.
#include <string>
#include <string_view>

#include "service/command_result.h"
#include "service/http_client.h"

namespace quarn {

inline constexpr const char* kDownloadCancelled = "The download was cancelled.";

// GETs `path` (already allowed by check_service_path) from `origin` with `client` and saves the
// answer under a free name made from `filename`; succeeds with {"path": saved path}. A refusal
// answers with the service's own sentence, and a save that does not finish leaves nothing behind.
// Setting `cancel` (when given) ends the save at once with kDownloadCancelled, unless it has
// already received the whole file.
CommandResult download_into_downloads(HttpClient& client, const std::string& origin, std::string_view path,
                                      std::string_view filename, const StopHandle& cancel = nullptr);

}  // namespace quarn
