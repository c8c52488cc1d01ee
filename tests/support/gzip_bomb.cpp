/*
 * Compresses zeros into an in-memory gzip stream by feeding zlib the same 1 MiB block repeatedly,
 * so the unpacked data is never held whole.
 */
#include "gzip_bomb.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace quarn::test {

std::string gzip_of_zeros(std::uint64_t size) {
  z_stream stream{};
  // Window bits of 15 plus 16 select a gzip wrapper instead of zlib's own.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::vector<unsigned char> zeros(1 << 20, 0);
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint64_t left = size;;) {
    const auto take = std::min<std::uint64_t>(left, zeros.size());
    stream.next_in = const_cast<unsigned char*>(zeros.data());
    stream.avail_in = static_cast<uInt>(take);
    left -= take;
    // At 1.5 MiB, 1 MiB goes in unflushed, then the rest finishes the stream; size 0 finishes at
    // once.
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&stream, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    if (status == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace quarn::test
