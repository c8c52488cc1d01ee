/*
 * Builds the replies and small text values that request handlers share. JSON answers funnel
 * through send_json, which marks them as not to be stored, and both refusal forms are thin
 * wrappers around it. Video goes out through a callback that reads the file while the response is
 * being written.
 */
#include "http_reply.h"

#include <sys/random.h>

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace devservice {

std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void send_json(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(json_text(body), "application/json; charset=utf-8");
}

void send_error(httplib::Response& res, int status, const std::string& sentence) {
  send_json(res, status, Json{{"ok", false}, {"error", sentence}});
}

void send_file_refusal(httplib::Response& res, int status, const std::string& sentence) {
  send_json(res, status, Json{{"ok", false}, {"error", {{"message", sentence}}}});
}

void send_mp4(httplib::Response& res, const std::filesystem::path& file) {
  std::error_code ec;
  // The error-code overload reports a missing file in ec instead of throwing. Size and stream are
  // both checked before any header is set, so a failure can still become a JSON refusal.
  const auto size = std::filesystem::file_size(file, ec);
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (ec || !*stream) {
    send_file_refusal(res, 500, "The file could not be read. Retry.");
    return;
  }
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  // The callback runs after this function has returned, so it shares ownership of the stream to
  // keep the file open until the response is done.
  res.set_content_provider(static_cast<size_t>(size), "video/mp4",
                           [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                             std::array<char, size_t{64} * 1024> buffer{};
                             stream->seekg(static_cast<std::streamoff>(offset));
                             const auto want = std::min(length, buffer.size());
                             // One call sends at most 64 KiB and the library calls again with the
                             // next offset: 150000 bytes leave as 65536, 65536 and 18928.
                             stream->read(buffer.data(), static_cast<std::streamsize>(want));
                             const auto got = stream->gcount();
                             // No bytes here means the file ended before the announced length;
                             // returning false aborts the transfer.
                             if (got <= 0) return false;
                             return sink.write(buffer.data(), static_cast<size_t>(got));
                           });
}

std::string random_hex(size_t bytes) {
  std::string raw(bytes, '\0');
  size_t filled = 0;
  while (filled < bytes) {
    // The call may deliver fewer bytes than asked for, so the loop continues from what is already
    // filled.
    const ssize_t got = getrandom(raw.data() + filled, bytes - filled, 0);
    if (got < 0) throw std::runtime_error("the system's random generator failed");
    filled += static_cast<size_t>(got);
  }
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes * 2);
  // Unsigned bytes keep the shift from giving a negative index: 175 becomes 10 and 15, written
  // "af".
  for (unsigned char c : raw) {
    hex.push_back(kHexDigits[c >> 4]);
    hex.push_back(kHexDigits[c & 15]);
  }
  return hex;
}

std::string cookie_value(const httplib::Request& req, const std::string& name) {
  const auto range = req.headers.equal_range("Cookie");
  for (auto it = range.first; it != range.second; ++it) {
    const std::string& header = it->second;
    size_t pos = 0;
    // For "a=1; sid=xyz" and the name "sid", the second piece loses its leading space, its "=" is
    // at 3, and "xyz" is returned. The whole name must match, the first match wins, and later "="
    // signs stay in the value.
    while (pos < header.size()) {
      size_t end = header.find(';', pos);
      if (end == std::string::npos) end = header.size();
      std::string pair = header.substr(pos, end - pos);
      const size_t first = pair.find_first_not_of(' ');
      if (first != std::string::npos) pair.erase(0, first);
      const size_t eq = pair.find('=');
      if (eq != std::string::npos && pair.compare(0, eq, name) == 0 && eq == name.size()) return pair.substr(eq + 1);
      pos = end + 1;
    }
  }
  return {};
}

}  // namespace devservice
