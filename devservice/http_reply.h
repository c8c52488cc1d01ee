#pragma once
// Small helpers for the service's answers: JSON bodies, refusal sentences, files and cookies.
#include <filesystem>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace devservice {

using Json = nlohmann::ordered_json;

void send_json(httplib::Response& res, int status, const Json& body);
// A refused request: {"ok": false, "error": sentence}.
void send_error(httplib::Response& res, int status, const std::string& sentence);
// A refused file request, in the shape file savers look for: {"ok": false, "error": {"message": ...}}.
void send_file_refusal(httplib::Response& res, int status, const std::string& sentence);
// Streams a finished MP4 with its Content-Length, reading the file piece by piece.
void send_mp4(httplib::Response& res, const std::filesystem::path& file);

// Compact JSON text that never throws on bytes that are not UTF-8.
std::string json_text(const Json& value);

// Hex text of `bytes` random bytes from the operating system's generator.
std::string random_hex(size_t bytes);
// The value of cookie `name` in the request's Cookie header, or empty text.
std::string cookie_value(const httplib::Request& req, const std::string& name);

}  // namespace devservice
