#pragma once
// The backend's own commands pointed at a stand-in service: relay calls, saves, reaction merges,
// and the checks the tests share (polling, ffprobe).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "commands/backend.h"
#include "devservice_process.h"

namespace quarn::test {

class ServiceSession {
 public:
  explicit ServiceSession(const DevServiceProcess& service) : backend_(service.origin()) {}

  // http_json; the command's result (a ServiceResponse or the sentence).
  CommandResult relay(const std::string& method, const std::string& path, const Json& body = nullptr,
                      const Json& headers = nullptr, const Json& timeout_ms = nullptr);
  // http_json that must succeed as a command; its ServiceResponse.
  Json request(const std::string& method, const std::string& path, const Json& body = nullptr,
               const Json& headers = nullptr);
  // Signs in by password and returns the answer's body; the test fails unless it is a 200.
  Json sign_in(const std::string& identifier, const std::string& password = "demo-password");
  CommandResult save(const std::string& path, const std::string& filename);
  // studio_upload_begin, the chunks, then studio_merge.
  CommandResult merge(const std::string& job_id, const std::string& layout, const std::string& commentary,
                      const std::string& reaction, const std::string& webcam_name);
  int64_t balance();

 private:
  Backend backend_;
};

// Calls `poll` every 50 ms until `done` accepts its answer or `limit` passes; the last answer.
Json poll_until(const std::function<Json()>& poll, const std::function<bool(const Json&)>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

struct MediaFacts {
  bool readable = false;
  int width = 0;
  int height = 0;
  bool has_audio = false;
  double seconds = 0;
};
// What ffprobe reports about a file; `readable` is false when ffprobe rejects it.
MediaFacts probe_media(const std::filesystem::path& file);

// A few seconds of WebM video with sound, as a camera recording would give.
std::string make_reaction_webm(int width, int height);

}  // namespace quarn::test
