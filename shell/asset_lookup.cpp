/*
 * Answers a request path from a table of Brotli-packed files: find_asset picks the entry,
 * decompress_asset unpacks it into a new string and content_type_for tells the type from an
 * extension. The functions share no state. A found entry is a pointer into the caller's table, so
 * it is good only as long as that table.
 */
#include "shell/asset_lookup.h"

#include <brotli/decode.h>

#include <array>
#include <string>
#include <utility>

#include "text/ascii_text.h"

namespace quarn::shell {

namespace {

const EmbeddedFile* find_exact(std::span<const EmbeddedFile> table, std::string_view path) {
  for (const auto& file : table) {
    if (path == file.path) return &file;
  }
  return nullptr;
}

}  // namespace

const EmbeddedFile* find_asset(std::span<const EmbeddedFile> table, std::string_view path) {
  const std::string base(path);
  // The order decides which file wins: "/help" tries "/help.html" before "/help/index.html". A
  // missing "/logo.png" ends at "/index.html", so the type of what was found is told by the
  // entry's own path, not by the request.
  for (const std::string& candidate : {base, base + ".html", base + "/index.html", std::string("/index.html")}) {
    if (const auto* file = find_exact(table, candidate)) return file;
  }
  return nullptr;
}

std::optional<std::string> decompress_asset(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  // Goes in as the room in `out` and comes back as the bytes written. A stream longer than the
  // recorded size fails in the decoder, a shorter one in the comparison below.
  size_t out_size = out.size();
  const auto status = BrotliDecoderDecompress(file.packed_size, reinterpret_cast<const uint8_t*>(file.packed),
                                              &out_size, reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) return std::nullopt;
  return out;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const std::string extension = ascii_lowered(path.substr(dot));
  for (const auto& [ext, type] : kTypes) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace quarn::shell
