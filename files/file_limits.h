#pragma once
// The largest things the file commands take in.
#include <cstdint>

namespace quarn {

inline constexpr std::uint64_t kMaxDownloadBytes = 524'288'000;
// One piece of a reaction upload (the page sends 32 KiB pieces).
inline constexpr std::uint64_t kMaxUploadChunkBytes = 262'144;
inline constexpr std::uint64_t kMaxReactionBytes = 83'886'080;
inline constexpr std::uint64_t kMaxTextFileBytes = 16'777'216;

}  // namespace quarn
