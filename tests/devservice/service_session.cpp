/*
 * Gives the tests short calls onto the backend's commands, plus helpers for polling and media
 * files. HTTP traffic goes through relay; request builds on it and records a test failure when the
 * command itself fails, and sign_in and balance build on request. A status such as 404 is still a
 * successful command, so tests read it from the answer. save and merge hand back the raw
 * CommandResult, which lets tests check refusals.
 */
#include "service_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "process_spawn.h"
#include "test_clip.h"
#include "test_files.h"

namespace quarn::test {
namespace fs = std::filesystem;
CommandResult ServiceSession::relay(const std::string& method, const std::string& path, const Json& body,
                                    const Json& headers, const Json& timeout_ms) {
  return backend_.call(
      "http_json",
      Json{{"method", method}, {"path", path}, {"body", body}, {"headers", headers}, {"timeoutMs", timeout_ms}});
}

Json ServiceSession::request(const std::string& method, const std::string& path, const Json& body,
                             const Json& headers) {
  const CommandResult result = relay(method, path, body, headers);
  EXPECT_TRUE(result.ok) << method << " " << path << ": " << result.error;
  // After a failed command the caller still gets both keys, so code that reads status or body from
  // the answer keeps working and sees status 0.
  return result.ok ? result.value : Json{{"status", 0}, {"body", Json::object()}};
}

Json ServiceSession::sign_in(const std::string& identifier, const std::string& password) {
  const Json answer = request("POST", "/api/auth/login", Json{{"identifier", identifier}, {"password", password}});
  // Not fatal, because gtest's fatal checks need a function that returns void; after a refused
  // login the test goes on with the error's body.
  EXPECT_EQ(answer["status"], 200) << answer.dump();
  return answer["body"];
}

CommandResult ServiceSession::save(const std::string& path, const std::string& filename) {
  return backend_.call("save_download", Json{{"path", path}, {"filename", filename}});
}

// The id from the first step ties the chunks and the merge together. The first step that fails
// ends the sequence and its result is returned. An empty reaction sends no chunks and goes
// straight to the merge.
CommandResult ServiceSession::merge(const std::string& job_id, const std::string& layout, const std::string& commentary,
                                    const std::string& reaction, const std::string& webcam_name) {
  CommandResult begun = backend_.call("studio_upload_begin", Json::object());
  if (!begun.ok) return begun;
  const Json upload_id = begun.value;
  constexpr size_t kChunkSize = 32768;
  // The last chunk holds the remainder: 70000 bytes go out as 32768, 32768 and 4464.
  for (size_t offset = 0; offset < reaction.size(); offset += kChunkSize) {
    Json chunk = Json::array();
    for (size_t i = offset; i < std::min(reaction.size(), offset + kChunkSize); ++i) {
      // char may be signed, and without the cast a byte of 0xFF would be sent as -1 instead of
      // 255.
      chunk.push_back(static_cast<unsigned char>(reaction[i]));
    }
    CommandResult sent = backend_.call("studio_upload_chunk", Json{{"id", upload_id}, {"chunk", chunk}});
    if (!sent.ok) return sent;
  }
  return backend_.call("studio_merge", Json{{"jobId", job_id},
                                            {"layout", layout},
                                            {"commentary", commentary},
                                            {"uploadId", upload_id},
                                            {"webcamName", webcam_name}});
}

int64_t ServiceSession::balance() {
  const Json answer = request("GET", "/api/credits");
  // Gives -1 when the answer has no balance, so a failed request cannot pass for an account with
  // zero credits.
  return answer["body"].value("balance", int64_t{-1});
}

Json poll_until(const std::function<Json()>& poll, const std::function<bool(const Json&)>& done,
                std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  Json last = poll();
  // The limit is checked only between polls, so a slow poll can overrun it. There is at least one
  // poll, and the answer returned after a timeout has not met done; callers must check it.
  while (!done(last) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    last = poll();
  }
  return last;
}

MediaFacts probe_media(const fs::path& file) {
  const fs::path folder = make_temp_folder("quarn-devservice-test");
  const fs::path report = folder / "probe.json";
  MediaFacts facts;
  facts.readable =
      devservice::run_program({"ffprobe", "-v", "error", "-show_entries",
                               "stream=codec_type,width,height:format=duration", "-of", "json", file.string()},
                              folder, report, std::chrono::seconds(30));
  // Parsing is told not to throw, so a bad report gives a discarded value, handled below. The
  // report has to be read before its folder is removed.
  const Json parsed = Json::parse(read_file(report), nullptr, false);
  fs::remove_all(folder);
  if (!facts.readable || parsed.is_discarded()) return MediaFacts{};
  for (const auto& stream : parsed.value("streams", Json::array())) {
    // With several video streams the last one sets the size.
    if (stream.value("codec_type", "") == "video") {
      facts.width = stream.value("width", 0);
      facts.height = stream.value("height", 0);
    }
    if (stream.value("codec_type", "") == "audio") facts.has_audio = true;
  }
  // ffprobe writes the duration as a string such as "2.5", hence the conversion; a missing one
  // counts as 0.
  facts.seconds = std::stod(parsed["format"].value("duration", std::string("0")));
  return facts;
}

std::string make_reaction_webm(int width, int height) {
  const fs::path folder = make_temp_folder("quarn-devservice-test");
  const fs::path file = folder / "reaction.webm";
  const bool made = devservice::make_test_clip({width, height, 2, 300, {}}, file);
  // The bytes are read before the folder goes. An empty string means that the clip could not be
  // made.
  std::string bytes = made ? read_file(file) : std::string{};
  fs::remove_all(folder);
  return bytes;
}

}  // namespace quarn::test
