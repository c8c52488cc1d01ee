/*
 * Registers the page side of the server: a mount for the files in a folder, then one catch-all GET
 * handler. The library tries mounted files first and handlers in the order they were added, so GET
 * routes registered after this call would be shadowed by the catch-all.
 */
#include "frontend_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "http_reply.h"

namespace devservice {
namespace {

// The slash ending each prefix keeps "/apiary" a page path, while the bare "/api" is matched
// separately below.
bool is_service_path(const std::string& path) {
  for (const char* prefix : {"/api/", "/tfs/", "/__test/"}) {
    if (path.rfind(prefix, 0) == 0) return true;
  }
  return path == "/api" || path == "/tfs" || path == "/__test";
}

}  // namespace

bool add_frontend_routes(httplib::Server& server, const std::string& folder) {
  std::string index_page;
  if (!folder.empty()) {
    if (!server.set_mount_point("/", folder)) return false;
    std::ifstream index(std::filesystem::path(folder) / "index.html", std::ios::binary);
    if (!index) return false;
    std::ostringstream text;
    text << index.rdbuf();
    index_page = text.str();
  }
  // The page text is copied into the handler, so the fallback keeps the index.html read at start.
  server.Get(".*", [index_page](const httplib::Request& req, httplib::Response& res) {
    if (is_service_path(req.path)) return send_error(res, 404, "ZOLT Quarn does not offer that request.");
    if (index_page.empty()) {
      res.set_content("The ZOLT Quarn stand-in service is running. Start it with --frontend DIR to serve the page.\n",
                      "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(index_page, "text/html; charset=utf-8");
  });
  return true;
}

}  // namespace devservice
