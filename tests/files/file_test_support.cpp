/*
 * Answers a test request with a generated body of the requested size, without holding that body in
 * memory. One slice of the pattern, about 1 MB, is filled up front and shared by the provider
 * callbacks, which map each offset into it.
 */
#include "file_test_support.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quarn::test {

void serve_generated(httplib::Response& res, std::uint64_t size, bool announce, const std::string& content_type) {
  // One slice of the pattern, aligned so that every slice starts at a multiple of 251.
  constexpr std::size_t kSlice = std::size_t{251} * 4096;
  auto slice = std::make_shared<std::vector<char>>(kSlice);
  for (std::size_t i = 0; i < kSlice; ++i) (*slice)[i] = pattern_byte(i);
  const auto write_from = [slice, size](std::uint64_t offset, httplib::DataSink& sink) {
    const auto start = offset % kSlice;
    // Ends at the slice or the body, whichever comes first: for size 1028100, offset 1028096 maps
    // to start 0 and sends 4 bytes.
    const auto count = std::min<std::uint64_t>(kSlice - start, size - offset);
    return sink.write(slice->data() + start, count);
  };
  if (announce) {
    res.set_content_provider(
        size, content_type,
        [write_from](std::size_t offset, std::size_t, httplib::DataSink& sink) { return write_from(offset, sink); });
  } else {
    res.set_chunked_content_provider(content_type, [write_from, size](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= size) {
        sink.done();
        return true;
      }
      return write_from(offset, sink);
    });
  }
}

}  // namespace quarn::test
