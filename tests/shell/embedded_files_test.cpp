// The program's own tables: the front end's build output against the files on disk, and the window's icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "shell/asset_lookup.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace quarn::shell {
namespace {

TEST(EmbeddedFiles, HoldEveryBuiltFileUnchanged) {
  const fs::path dist = QUARN_FRONTEND_DIST;
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) on_disk.insert("/" + fs::relative(entry.path(), dist).generic_string());
  }
  std::set<std::string> embedded;
  for (const auto& file : kEmbeddedFileTable) {
    embedded.insert(file.path);
    EXPECT_LT(file.packed_size, file.size + 16) << file.path;
    EXPECT_EQ(decompress_asset(file), test::read_file(dist / std::string(file.path).substr(1))) << file.path;
  }
  EXPECT_EQ(embedded, on_disk);
}

TEST(EmbeddedFiles, ThePageAndItsParts) {
  const auto page = decompress_asset(*find_asset(kEmbeddedFileTable, "/index.html"));
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<title>ZOLT Quarn</title>"), std::string::npos);
  EXPECT_NE(page->find("/zolt-logo-mark.svg"), std::string::npos);
  EXPECT_STREQ(find_asset(kEmbeddedFileTable, "/zolt-logo-mark.svg")->path, "/zolt-logo-mark.svg");
  // The page runs one module script and loads one style sheet from /assets/; everything it names
  // there (the bundler's small runtime, which it only preloads, too) is embedded.
  int scripts = 0, styles = 0, named = 0;
  for (const auto& file : kEmbeddedFileTable) {
    const std::string path = file.path;
    if (!path.starts_with("/assets/") || page->find("\"" + path + "\"") == std::string::npos) continue;
    ++named;
    scripts += page->find("src=\"" + path + "\"") != std::string::npos;
    styles += path.ends_with(".css");
  }
  EXPECT_EQ(scripts, 1);
  EXPECT_EQ(styles, 1);
  int mentioned = 0;
  for (auto at = page->find("\"/assets/"); at != std::string::npos; at = page->find("\"/assets/", at + 1)) ++mentioned;
  EXPECT_EQ(named, mentioned);
}

TEST(EmbeddedFiles, WindowIconsArePngsAtTheWindowManagersSizes) {
  std::set<std::string> paths;
  for (const auto& file : kWindowIconTable) {
    paths.insert(file.path);
    const auto png = decompress_asset(file);
    ASSERT_TRUE(png) << file.path;
    EXPECT_TRUE(png->starts_with("\x89PNG\r\n\x1a\n")) << file.path;
  }
  EXPECT_EQ(paths, (std::set<std::string>{"/16.png", "/32.png", "/48.png", "/128.png"}));
}

}  // namespace
}  // namespace quarn::shell
