#pragma once
// A gzip stream of `size` zero bytes: about a thousandth of its unpacked size.
#include <cstdint>
#include <string>

namespace quarn::test {

std::string gzip_of_zeros(std::uint64_t size);

}  // namespace quarn::test
