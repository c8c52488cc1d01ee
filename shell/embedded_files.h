#pragma once
// Files compiled into the program Brotli-compressed (generated tables).
#include <cstddef>
#include <span>

namespace quarn::shell {

struct EmbeddedFile {
  const char* path;         // "/index.html", "/assets/…"
  std::size_t size;         // bytes once decompressed
  std::size_t packed_size;  // Brotli stream length
  const char* packed;       // Brotli stream
};

extern const std::span<const EmbeddedFile> kEmbeddedFileTable;

// The window's icons as PNG files ("/16.png", "/32.png", …), rendered from the logo at build time.
extern const std::span<const EmbeddedFile> kWindowIconTable;

}  // namespace quarn::shell
