#pragma once
// The built front end at "/", so the page works in an ordinary browser on the same origin as the API.
#include <string>

#include <httplib.h>

namespace devservice {

// Serves the files of `folder` (nothing when empty) and index.html for any other page path; API and
// control paths are never answered with the page. False when the folder cannot be served.
bool add_frontend_routes(httplib::Server& server, const std::string& folder);

}  // namespace devservice
