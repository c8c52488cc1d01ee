// Decode speed of large Shift_JIS and gb18030 bodies: the backend's decoder (the Encoding
// Standard's algorithms and tables) against glibc's iconv on the same bytes, in the same run.
// The relay decodes every service answer that names such a charset, so this is its cost per MB.
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/quick_mode.h"
#include "service/encoding/text_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::size_t kBodyBytes = quarn::bench::pick<std::size_t>(16 << 20, 1 << 20);
const int kRuns = quarn::bench::pick(7, 1);

// A JSON answer's shape: ASCII keys and punctuation around runs of two-byte characters, and for
// gb18030 some four-byte ones.
std::string body(int lead_low, int lead_high, int trail_low, int trail_high, bool four_byte) {
  std::string out;
  out.reserve(kBodyBytes + 256);
  int lead = lead_low;
  int trail = trail_low;
  while (out.size() < kBodyBytes) {
    out += "{\"id\":12345,\"name\":\"";
    for (int i = 0; i < 24; ++i) {
      out += static_cast<char>(lead);
      out += static_cast<char>(trail);
      if (++trail > trail_high) {
        trail = trail_low;
        if (++lead > lead_high) lead = lead_low;
      }
    }
    if (four_byte) out += "\x81\x30\x89\x38\x95\x32\x82\x36";  // U+00DF and U+20000, four bytes each
    out += "\"},";
  }
  return out;
}

std::string decode_with_iconv(std::string_view in, const char* from) {
  iconv_t cd = iconv_open("UTF-8", from);
  std::string out(in.size() * 2, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    ++src;  // an invalid byte: skip it, as a replacement-mode decoder would
    --src_left;
  }
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

template <typename Decode>
double best_mb_per_s(const std::string& input, Decode decode, std::size_t& output_size) {
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    const std::string text = decode(input);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    output_size = text.size();
  }
  return static_cast<double>(input.size()) / (1 << 20) / *std::min_element(seconds.begin(), seconds.end());
}

void measure(const char* name, const std::string& input, const char* encoding, const char* iconv_name) {
  std::size_t ours_size = 0;
  std::size_t iconv_size = 0;
  const double ours = best_mb_per_s(
      input, [&](const std::string& in) { return quarn::decode_text(in, encoding); }, ours_size);
  const double theirs = best_mb_per_s(
      input, [&](const std::string& in) { return decode_with_iconv(in, iconv_name); }, iconv_size);
  std::printf("decode_%s: %.0f MB/s\n", name, ours);
  std::printf("decode_%s_iconv: %.0f MB/s\n", name, theirs);
  std::printf("decode_%s_vs_iconv: %.2f x\n", name, ours / theirs);
  if (ours_size != iconv_size) {
    std::fprintf(stderr, "decode_bench: %s gave %zu bytes of text, iconv %zu\n", name, ours_size, iconv_size);
  }
}

}  // namespace

int main() {
  // Shift_JIS level-1 kanji rows (leads 0x89-0x97, every trail); gb18030's GB2312 hanzi rows.
  measure("shift_jis", body(0x89, 0x97, 0x40, 0x7E, false), "Shift_JIS", "CP932");
  measure("gb18030", body(0xB0, 0xD6, 0xA1, 0xFE, true), "gb18030", "GB18030");
  return 0;
}
