#pragma once
// How a request path on the program's own scheme is answered from the embedded files.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/embedded_files.h"

namespace quarn::shell {

// The exact path, then the path with ".html", then with "/index.html", and finally "/index.html"
// itself. nullptr only when the table has no "/index.html" either.
const EmbeddedFile* find_asset(std::span<const EmbeddedFile> table, std::string_view path);

// The file's bytes, decompressed; nullopt when the stream is damaged or its length is not the recorded one.
std::optional<std::string> decompress_asset(const EmbeddedFile& file);

// The MIME type by the path's extension (case-insensitive); "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

}  // namespace quarn::shell
