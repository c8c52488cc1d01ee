/*
 * Converts legacy multi-byte text to UTF-8 in one pass, with index arrays laid out at compile
 * time. The entry function picks a decoder by exact encoding name; the decoder reads through its
 * own ByteQueue, writes through its own Output and holds pending bytes in locals, so calls share
 * no mutable state. Pending bytes and the next one combine into a pointer, the index turns the
 * pointer into a code point, and a missing code point becomes U+FFFD. After a failed sequence some
 * bytes may go back to the queue, so pending bytes must be cleared before the next read.
 */
#include "service/encoding/multi_byte_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "text/utf8_text.h"

namespace quarn {
namespace {

// One row of the included tables. In an index a row maps exactly one pointer; in the gb18030
// ranges it is the start of a run that lasts until the next row's pointer.
struct IndexEntry {
  std::uint32_t pointer;
  std::uint32_t code_point;
};

#include "whatwg_multi_byte_tables.inc"

// An index as one array by pointer, 0 where the pointer has no code point (no index maps U+0000).
// Laid out by the compiler, so the program carries only the finished arrays.
template <typename CodeUnit, std::size_t Size>
consteval std::array<CodeUnit, Size> dense_index(std::span<const IndexEntry> entries) {
  // Value-initialised, so every pointer without a row reads as 0. A row beyond Size would be an
  // out-of-bounds write, which constant evaluation rejects at build time.
  std::array<CodeUnit, Size> points{};
  for (const IndexEntry& entry : entries) points[entry.pointer] = static_cast<CodeUnit>(entry.code_point);
  return points;
}

// Relies on rows sorted by pointer: the last row then holds the largest, and a last pointer of 9
// gives 10 slots.
template <std::size_t N>
consteval std::size_t pointer_count(const IndexEntry (&entries)[N]) {
  return entries[N - 1].pointer + 1;
}

// Every code point of these four indexes lies in the BMP; Big5 also maps into plane 2.
constexpr auto kJis0208 = dense_index<char16_t, pointer_count(kJis0208Entries)>(kJis0208Entries);
constexpr auto kJis0212 = dense_index<char16_t, pointer_count(kJis0212Entries)>(kJis0212Entries);
constexpr auto kEucKr = dense_index<char16_t, pointer_count(kEucKrEntries)>(kEucKrEntries);
constexpr auto kGb18030 = dense_index<char16_t, pointer_count(kGb18030Entries)>(kGb18030Entries);
// Needs the wider element type: a cast to char16_t would cut U+2000B down to U+000B.
constexpr auto kBig5 = dense_index<char32_t, pointer_count(kBig5Entries)>(kBig5Entries);

constexpr char32_t kNoCodePoint = 0;

// Gives kNoCodePoint both for a hole in the index and for a pointer past its last slot, so
// decoders need no upper bound check of their own.
template <typename Index>
char32_t index_code_point(const Index& index, std::size_t pointer) {
  return pointer < index.size() ? index[pointer] : kNoCodePoint;
}

// The "index gb18030 ranges code point" steps.
char32_t gb18030_ranges_code_point(std::uint32_t pointer) {
  // These pointers must be refused before the search, because a run has no stored end and would
  // stretch over the gap. The upper limit fits Unicode's: 1237575 - 189000 = 0xFFFFF, which added
  // to U+10000 is U+10FFFF.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return kNoCodePoint;
  // A single exception to the runs, so it has to be answered ahead of the search.
  if (pointer == 7457) return 0xE7C7;
  // Finds the first run that starts after the pointer; the one before it contains the pointer.
  // With runs starting at 0, 36 and 38, pointer 37 stops at 38, steps back to 36 and adds an
  // offset of 1. The rows must be sorted.
  const auto* after = std::upper_bound(std::begin(kGb18030RangesEntries), std::end(kGb18030RangesEntries), pointer,
                                       [](std::uint32_t p, const IndexEntry& entry) { return p < entry.pointer; });
  const IndexEntry& range = *(after - 1);  // the first range starts at pointer 0
  return range.code_point + pointer - range.pointer;
}

bool in_range(int byte, int low, int high) { return byte >= low && byte <= high; }

// The input as the standard's I/O queue: `read` gives the next byte or kEnd, and a decoder puts
// bytes back ("prepend to the queue") by stepping back over the ones it just read. Reading past
// the end does not move, so the end of the queue is seen again after a put-back.
class ByteQueue {
 public:
  static constexpr int kEnd = -1;

  explicit ByteQueue(std::string_view bytes) : bytes_(bytes) {}

  // The cast keeps bytes in 0..255. With a signed char, byte 0xFF would come out as -1 and be
  // taken for kEnd.
  int read() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : kEnd; }
  // Count only real bytes: kEnd did not advance pos_, and stepping back further than was read
  // would wrap the unsigned position.
  void put_back(std::size_t count) { pos_ -= count; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The decoded text in UTF-8: each error the standard's handlers return becomes one U+FFFD.
class Output {
 public:
  // A two-byte character often takes three bytes in UTF-8, so 100 input bytes reserve 150. This is
  // only a starting capacity; the string still grows when needed.
  explicit Output(std::size_t input_size) { text_.reserve(input_size + input_size / 2); }

  void emit(char32_t code_point) { append_utf8(text_, code_point); }
  void error() { append_utf8(text_, kReplacementCharacter); }
  // The code point, or an error where the index had none.
  void emit_or_error(char32_t code_point) {
    append_utf8(text_, code_point != kNoCodePoint ? code_point : kReplacementCharacter);
  }
  // Moves the text out, so it is the last call on an Output.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

bool is_ascii(int byte) { return in_range(byte, 0x00, 0x7F); }

// Shared by the two-byte decoders: after a lead byte and a trail byte that give no code point,
// an ASCII trail byte is read again on its own.
void lead_trail_error(ByteQueue& in, Output& out, int byte) {
  // The caller must have cleared its lead already, or the byte would be taken as a trail again
  // without end. In Shift_JIS, 0x81 0x20 gives U+FFFD and then a space, while a non-ASCII trail is
  // used up together with its lead.
  if (is_ascii(byte)) in.put_back(1);
  out.error();
}

std::string decode_shift_jis(std::string_view bytes) {
  ByteQueue in(bytes);
  Output out(bytes.size());
  // 0 means no lead is pending; it can't clash with a real lead, since byte 0x00 is ASCII and is
  // emitted directly.
  int lead = 0;
  for (int byte = in.read();; byte = in.read()) {
    if (byte == ByteQueue::kEnd) {
      if (lead != 0) out.error();
      return out.take();
    }
    if (lead != 0) {
      // Trail bytes skip 0x7F, so the offset closes the gap: 0x40..0x7E become 0..62 and
      // 0x80..0xFC become 63..187, which makes 188 cells per lead.
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      // Leads come in two blocks with the single-byte katakana between them. 0x9F gives row 30 and
      // 0xE0 gives row 31, so the rows run on without a break.
      const int lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
      const int first = lead;
      lead = 0;
      if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0x80, 0xFC)) {
        // For 0x82 0xA0 this is 1 * 188 + 160 - 65 = 283.
        const int pointer = (first - lead_offset) * 188 + byte - offset;
        // Leads 0xF0..0xF9 map by arithmetic onto the private use area, U+E000 to U+E757, and
        // never reach the index.
        if (in_range(pointer, 8836, 10715)) {
          out.emit(0xE000 - 8836 + pointer);
          continue;
        }
        if (const char32_t cp = index_code_point(kJis0208, pointer); cp != kNoCodePoint) {
          out.emit(cp);
          continue;
        }
      }
      lead_trail_error(in, out, byte);
    } else if (is_ascii(byte) || byte == 0x80) {
      out.emit(byte);
    } else if (in_range(byte, 0xA1, 0xDF)) {
      // Half-width katakana take one byte: 0xA1 gives U+FF61 and 0xDF gives U+FF9F.
      out.emit(0xFF61 - 0xA1 + byte);
    } else if (in_range(byte, 0x81, 0x9F) || in_range(byte, 0xE0, 0xFC)) {
      lead = byte;
    } else {
      out.error();
    }
  }
}

std::string decode_euc_jp(std::string_view bytes) {
  ByteQueue in(bytes);
  Output out(bytes.size());
  int lead = 0;
  // Set by the prefix 0x8F and kept for just one pair, for which it selects the JIS X 0212 index.
  bool jis0212 = false;
  for (int byte = in.read();; byte = in.read()) {
    if (byte == ByteQueue::kEnd) {
      if (lead != 0) out.error();
      return out.take();
    }
    if (lead == 0x8E && in_range(byte, 0xA1, 0xDF)) {
      lead = 0;
      out.emit(0xFF61 - 0xA1 + byte);
    } else if (lead == 0x8F && in_range(byte, 0xA1, 0xFE)) {
      jis0212 = true;
      // The second byte of a three-byte sequence replaces 0x8F as the lead, so the third byte
      // completes an ordinary pair.
      lead = byte;
    } else if (lead != 0) {
      const int first = lead;
      lead = 0;
      char32_t cp = kNoCodePoint;
      // The lead can still be 0x8E or 0x8F here, when an unsuitable byte followed it. Such a pair
      // has no pointer and falls through to the error.
      if (in_range(first, 0xA1, 0xFE) && in_range(byte, 0xA1, 0xFE)) {
        // A grid of 94 by 94: 0xA4 0xA2 gives 3 * 94 + 1 = 283.
        const int pointer = (first - 0xA1) * 94 + byte - 0xA1;
        cp = jis0212 ? index_code_point(kJis0212, pointer) : index_code_point(kJis0208, pointer);
      }
      jis0212 = false;
      if (cp != kNoCodePoint) {
        out.emit(cp);
      } else {
        lead_trail_error(in, out, byte);
      }
    } else if (is_ascii(byte)) {
      out.emit(byte);
    } else if (byte == 0x8E || byte == 0x8F || in_range(byte, 0xA1, 0xFE)) {
      lead = byte;
    } else {
      out.error();
    }
  }
}

std::string decode_iso_2022_jp(std::string_view bytes) {
  enum class State { kAscii, kRoman, kKatakana, kLeadByte, kTrailByte, kEscapeStart, kEscape };
  ByteQueue in(bytes);
  Output out(bytes.size());
  State state = State::kAscii;
  // The character set last selected by a complete escape, to which a broken escape returns.
  State output_state = State::kAscii;
  int lead = 0;
  // True from a complete escape until some byte other than ESC is handled as text or a broken
  // escape is found.
  bool output_flag = false;
  // Every state but the escape ones ends quietly at the end of the input.
  for (int byte = in.read();; byte = in.read()) {
    switch (state) {
      case State::kAscii:
      case State::kRoman:
      case State::kKatakana:
      case State::kLeadByte:
        if (byte == ByteQueue::kEnd) return out.take();
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          // output_flag stays as it is here, so the next escape can tell whether anything came
          // between.
          continue;
        }
        output_flag = false;
        if (state == State::kAscii && is_ascii(byte) && byte != 0x0E && byte != 0x0F) {
          out.emit(byte);
        } else if (state == State::kRoman && is_ascii(byte) && byte != 0x0E && byte != 0x0F) {
          // The Roman set differs from ASCII in two places: 0x5C is the yen sign and 0x7E the
          // overline.
          out.emit(byte == 0x5C ? 0x00A5 : byte == 0x7E ? 0x203E : byte);
        } else if (state == State::kKatakana && in_range(byte, 0x21, 0x5F)) {
          out.emit(0xFF61 - 0x21 + byte);
        } else if (state == State::kLeadByte && in_range(byte, 0x21, 0x7E)) {
          lead = byte;
          state = State::kTrailByte;
        } else {
          out.error();
        }
        break;
      case State::kTrailByte:
        if (byte == 0x1B) {
          state = State::kEscapeStart;
          // The pending lead is lost and reported, but the ESC still counts as the start of an
          // escape.
          out.error();
          break;
        }
        state = State::kLeadByte;
        if (in_range(byte, 0x21, 0x7E)) {
          out.emit_or_error(index_code_point(kJis0208, (lead - 0x21) * 94 + byte - 0x21));
        } else {
          out.error();  // at the end, the lead-byte state then ends the input
        }
        break;
      case State::kEscapeStart:
        if (byte == 0x24 || byte == 0x28) {
          lead = byte;
          state = State::kEscape;
          continue;
        }
        // Only the ESC is in error; the byte after it is read again as text in the earlier
        // character set.
        if (byte != ByteQueue::kEnd) in.put_back(1);
        output_flag = false;
        state = output_state;
        out.error();
        break;
      case State::kEscape: {
        const int first = lead;
        lead = 0;
        std::optional<State> next;
        if (first == 0x28 && byte == 0x42) next = State::kAscii;
        if (first == 0x28 && byte == 0x4A) next = State::kRoman;
        if (first == 0x28 && byte == 0x49) next = State::kKatakana;
        if (first == 0x24 && (byte == 0x40 || byte == 0x42)) next = State::kLeadByte;
        if (next) {
          state = output_state = *next;
          // Two escapes in a row with nothing between them is an error.
          if (std::exchange(output_flag, true)) out.error();
          break;
        }
        // Both bytes after ESC are read again, so in ASCII ESC ( X gives U+FFFD and then "(X". At
        // the end of the input only the first of them was really read.
        in.put_back(byte == ByteQueue::kEnd ? 1 : 2);
        output_flag = false;
        state = output_state;
        out.error();
        break;
      }
    }
  }
}

std::string decode_euc_kr(std::string_view bytes) {
  ByteQueue in(bytes);
  Output out(bytes.size());
  int lead = 0;
  for (int byte = in.read();; byte = in.read()) {
    if (byte == ByteQueue::kEnd) {
      if (lead != 0) out.error();
      return out.take();
    }
    if (lead != 0) {
      const int first = lead;
      lead = 0;
      // Each lead has 190 cells, and trail values that are not in use are left to the index to
      // refuse. 0xB0 0xA1 gives 47 * 190 + 96 = 9026.
      const char32_t cp =
          in_range(byte, 0x41, 0xFE) ? index_code_point(kEucKr, (first - 0x81) * 190 + (byte - 0x41)) : kNoCodePoint;
      if (cp != kNoCodePoint) {
        out.emit(cp);
      } else {
        lead_trail_error(in, out, byte);
      }
    } else if (is_ascii(byte)) {
      out.emit(byte);
    } else if (in_range(byte, 0x81, 0xFE)) {
      lead = byte;
    } else {
      out.error();
    }
  }
}

// Also the GBK decoder: the standard decodes GBK with gb18030's decoder.
std::string decode_gb18030(std::string_view bytes) {
  ByteQueue in(bytes);
  Output out(bytes.size());
  // The three pending bytes fill in order, so a non-zero third implies the other two. The branches
  // below therefore test the latest first.
  int first = 0;
  int second = 0;
  int third = 0;
  for (int byte = in.read();; byte = in.read()) {
    if (byte == ByteQueue::kEnd) {
      if (first != 0 || second != 0 || third != 0) out.error();
      return out.take();
    }
    if (third != 0) {
      if (!in_range(byte, 0x30, 0x39)) {
        // Just the first byte is given up: 0x81 0x30 0x81 0x41 gives U+FFFD, then "0", then 0x81
        // 0x41 is tried as a pair.
        in.put_back(3);  // second, third and this byte are read again
        out.error();
      } else {
        // A mixed-radix number whose last three digits have 10, 126 and 10 values. 0x90 0x30 0x81
        // 0x30 gives 15 * 12600 = 189000.
        const auto pointer = static_cast<std::uint32_t>(
            ((first - 0x81) * (10 * 126 * 10)) + ((second - 0x30) * (10 * 126)) + ((third - 0x81) * 10) + byte - 0x30);
        out.emit_or_error(gb18030_ranges_code_point(pointer));
      }
      first = second = third = 0;
    } else if (second != 0) {
      if (in_range(byte, 0x81, 0xFE)) {
        third = byte;
      } else {
        in.put_back(2);  // second and this byte
        first = second = 0;
        out.error();
      }
    } else if (first != 0) {
      // A digit can't be the trail of a two-byte character, as those start at 0x40, so it
      // announces the four-byte form.
      if (in_range(byte, 0x30, 0x39)) {
        second = byte;
        continue;
      }
      const int lead = first;
      first = 0;
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      char32_t cp = kNoCodePoint;
      if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0x80, 0xFE)) {
        cp = index_code_point(kGb18030, (lead - 0x81) * 190 + (byte - offset));
      }
      if (cp != kNoCodePoint) {
        out.emit(cp);
      } else {
        lead_trail_error(in, out, byte);
      }
    } else if (is_ascii(byte)) {
      out.emit(byte);
    } else if (byte == 0x80) {
      out.emit(0x20AC);
    } else if (in_range(byte, 0x81, 0xFE)) {
      first = byte;
    } else {
      out.error();
    }
  }
}

std::string decode_big5(std::string_view bytes) {
  ByteQueue in(bytes);
  Output out(bytes.size());
  int lead = 0;
  for (int byte = in.read();; byte = in.read()) {
    if (byte == ByteQueue::kEnd) {
      if (lead != 0) out.error();
      return out.take();
    }
    if (lead != 0) {
      const int first = lead;
      lead = 0;
      // Trail bytes 0x40..0x7E become cells 0..62 and 0xA1..0xFE become 63..156, so each lead has
      // 157 cells.
      const int offset = byte < 0x7F ? 0x40 : 0x62;
      if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0xA1, 0xFE)) {
        const int pointer = (first - 0x81) * 157 + (byte - offset);
        // Four pointers stand for a letter and a combining mark.
        switch (pointer) {
          // Reached by 0x88 0x62: 7 * 157 + 34 = 1133. An index slot holds one code point, so the
          // pairs are written here, and continue goes on with the outer loop, past the lookup and
          // the error.
          case 1133:
            out.emit(0x00CA);
            out.emit(0x0304);
            continue;
          case 1135:
            out.emit(0x00CA);
            out.emit(0x030C);
            continue;
          case 1164:
            out.emit(0x00EA);
            out.emit(0x0304);
            continue;
          case 1166:
            out.emit(0x00EA);
            out.emit(0x030C);
            continue;
          default:
            break;
        }
        if (const char32_t cp = index_code_point(kBig5, pointer); cp != kNoCodePoint) {
          out.emit(cp);
          continue;
        }
      }
      lead_trail_error(in, out, byte);
    } else if (is_ascii(byte)) {
      out.emit(byte);
    } else if (in_range(byte, 0x81, 0xFE)) {
      lead = byte;
    } else {
      out.error();
    }
  }
}

}  // namespace

// Names match exactly, case included. Empty input under a known name gives an empty string, which
// differs from nullopt.
std::optional<std::string> decode_multi_byte(std::string_view bytes, std::string_view encoding) {
  if (encoding == "Shift_JIS") return decode_shift_jis(bytes);
  if (encoding == "EUC-JP") return decode_euc_jp(bytes);
  if (encoding == "ISO-2022-JP") return decode_iso_2022_jp(bytes);
  if (encoding == "EUC-KR") return decode_euc_kr(bytes);
  if (encoding == "gb18030" || encoding == "GBK") return decode_gb18030(bytes);
  if (encoding == "Big5") return decode_big5(bytes);
  return std::nullopt;
}

}  // namespace quarn
