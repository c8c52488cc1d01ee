#pragma once
// The front end's build output, compiled into the program Brotli-compressed (generated table).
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

}  // namespace quarn::shell
