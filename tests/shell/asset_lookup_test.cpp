/*
 * Checks how a request path picks an embedded file, how the file's Brotli stream unpacks to the
 * original bytes, and which content type its extension gives. A fixture compresses small contents
 * into a table whose entries point into the fixture itself, so it has to outlive the entries taken
 * from it. The damage tests copy an entry and change its recorded sizes, leaving the stream as it
 * was.
 */
#include "shell/asset_lookup.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quarn::shell {
namespace {

// A small table of real Brotli streams, built the way the generator builds the program's own.
class Fixture {
 public:
  void add(const std::string& path, const std::string& content) {
    std::string packed(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
    // Goes in as the room available and comes back as the length of the stream, to which the
    // buffer is then cut.
    size_t packed_size = packed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                          reinterpret_cast<const uint8_t*>(content.data()), &packed_size,
                          reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(packed_size);
    paths_.push_back(path);
    streams_.push_back(packed);
    // The pointers are taken from the stored strings, so both must be pushed before this line; the
    // local buffer ends with the call.
    files_.push_back({paths_.back().c_str(), content.size(), streams_.back().size(), streams_.back().data()});
  }
  std::span<const EmbeddedFile> table() const { return files_; }

 private:
  // A deque leaves its elements in place as it grows. In a vector, a short string's characters
  // would move with it, and the table's pointers would dangle.
  std::deque<std::string> paths_;
  std::deque<std::string> streams_;
  std::vector<EmbeddedFile> files_;
};

// Returning by value keeps the pointers good, since moved containers hand over their elements. A
// copied Fixture would still point into the original.
Fixture site() {
  Fixture f;
  f.add("/index.html", "<title>page</title>");
  f.add("/report", "report without extension");
  f.add("/report.html", "report page");
  f.add("/about.html", "about");
  f.add("/docs/index.html", "docs");
  f.add("/assets/app-1a2b.js", "console.log(1)");
  return f;
}

TEST(AssetLookup, FollowsTheLookupOrder) {
  const Fixture f = site();
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"/index.html", "/index.html"},
      {"/assets/app-1a2b.js", "/assets/app-1a2b.js"},
      {"/report", "/report"},         // the exact path wins over ".html"
      {"/about", "/about.html"},      // then ".html"
      {"/docs", "/docs/index.html"},  // then "/index.html"
      {"/", "/index.html"},           // and finally the page itself
      {"", "/index.html"},
      {"/docs/", "/index.html"},  // "/docs//index.html" names no file
      {"/no/such/screen", "/index.html"},
      {"/ASSETS/app-1a2b.js", "/index.html"},  // paths are compared exactly
      {"/assets/app-1a2b.js?x=1", "/index.html"},
  };
  for (const auto& c : cases) {
    const EmbeddedFile* file = find_asset(f.table(), c.request);
    ASSERT_NE(file, nullptr) << c.request;
    EXPECT_STREQ(file->path, c.served) << c.request;
  }
}

// The fallback is a lookup of "/index.html" too, so a table without it yields nullptr.
TEST(AssetLookup, NoPageMeansNoAnswerForUnknownPaths) {
  Fixture f;
  f.add("/app.js", "x");
  EXPECT_EQ(find_asset(f.table(), "/missing"), nullptr);
  EXPECT_STREQ(find_asset(f.table(), "/app.js")->path, "/app.js");
}

TEST(AssetLookup, DecompressesToTheOriginalBytes) {
  Fixture f;
  std::string binary;
  // Produces bytes of every value, zero included, so a stop at a zero byte would show.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
  f.add("/blob.bin", binary);
  // An empty file must unpack to an empty string, which differs from the nullopt of a failure.
  f.add("/empty.txt", "");
  EXPECT_EQ(decompress_asset(f.table()[0]), binary);
  EXPECT_EQ(decompress_asset(f.table()[1]), std::string());
}

TEST(AssetLookup, RefusesDamagedStreams) {
  Fixture f;
  f.add("/a.txt", std::string(5000, 'a') + "tail");
  EmbeddedFile truncated = f.table()[0];
  truncated.packed_size /= 2;
  EXPECT_EQ(decompress_asset(truncated), std::nullopt);

  EmbeddedFile wrong_length = f.table()[0];
  wrong_length.size += 1;  // the stream ends before the recorded length
  EXPECT_EQ(decompress_asset(wrong_length), std::nullopt);

  EmbeddedFile too_short = f.table()[0];
  too_short.size -= 1;  // the stream holds more than the recorded length
  EXPECT_EQ(decompress_asset(too_short), std::nullopt);
}

// The extension is matched in any case, and only the part after the last dot counts, so ".tar.gz"
// is looked up as "gz". Unknown or missing extensions get the general binary type.
TEST(AssetLookup, ContentTypeByExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-i0q1TR_v.js", "text/javascript; charset=utf-8"},
      {"/assets/style-BP7zCtsX.css", "text/css; charset=utf-8"},
      {"/zolt-logo-mark.svg", "image/svg+xml"},
      {"/photo.JPG", "image/jpeg"},
      {"/font.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/README", "application/octet-stream"},
      {"/v1.2/README", "application/octet-stream"},  // a dot in a folder name is no extension
      {"/archive.tar.gz", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quarn::shell
