/*
 * Tests AssetStore::Find's exact-key binary search and Decompress's size check on fixture tables.
 * It then checks that the generated table is sorted, unique and decodable.
 */
#include "asset_store.h"

#include <gtest/gtest.h>

#include <set>

#include "asset_fixture.h"

namespace lyravine::host {
namespace {

TEST(AssetStoreTest, FindsOnlyExactKeys) {
  testing::AssetFixture fixture({{"/a.js", "a"}, {"/index.html", "page"}, {"/z/b.css", "b"}});
  AssetStore store = fixture.store();
  for (const char* key : {"/a.js", "/index.html", "/z/b.css"}) {
    const AssetEntry* entry = store.Find(key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(entry->path, key);
  }
  // These keys miss around real ones: "/z" sorts before "/z/b.css", and "/zz" sorts after every
  // key. lower_bound therefore lands on a different key or on the end.
  for (const char* key : {"", "/", "/a", "/a.js/", "a.js", "/index.htm", "/z", "/zz"}) {
    EXPECT_EQ(store.Find(key), nullptr) << key;
  }
}

TEST(AssetStoreTest, DecompressesToTheRecordedBytes) {
  std::string big(100000, 'x');
  // The empty entry records size 0, so Decompress decodes into a one-byte buffer and must report
  // zero bytes written.
  testing::AssetFixture fixture({{"/big.txt", big}, {"/empty.txt", ""}});
  AssetStore store = fixture.store();
  auto bytes = Decompress(*store.Find("/big.txt"));
  ASSERT_TRUE(bytes.ok()) << bytes.status().ToString();
  EXPECT_EQ(*bytes, big);
  auto empty = Decompress(*store.Find("/empty.txt"));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(AssetStoreTest, CorruptEntryIsAnInternalError) {
  testing::AssetFixture fixture({{"/a.txt", "some text that compresses"}});
  AssetEntry wrong_size = fixture.entries()[0];
  // Recording one byte fewer shrinks the buffer to exactly the real length, so the stream fits,
  // but out_size then differs from the recorded size.
  wrong_size.size -= 1;
  EXPECT_EQ(Decompress(wrong_size).status().code(), Code::kInternal);

  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff};
  // These bytes are not a Brotli stream at all, which exercises the decoder-failure path rather
  // than the size check.
  AssetEntry not_brotli{"/g", garbage, sizeof(garbage), 4};
  EXPECT_EQ(Decompress(not_brotli).status().code(), Code::kInternal);
}

// The generated table must be sorted and unique for the binary search, and every entry must
// come back as the bytes the build tool read.
TEST(AssetStoreTest, CompiledInTableIsSortedAndDecodes) {
  auto entries = CompiledInAssets();
  ASSERT_FALSE(entries.empty());
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].path.front(), '/') << entries[i].path;
    if (i > 0) {
      // Strict ordering proves both the sort order and the uniqueness that Find's lower_bound
      // needs.
      EXPECT_LT(entries[i - 1].path, entries[i].path);
    }
    auto bytes = Decompress(entries[i]);
    ASSERT_TRUE(bytes.ok()) << bytes.status().ToString();
    EXPECT_EQ(bytes->size(), entries[i].size);
  }
  AssetStore store(entries);
  ASSERT_NE(store.Find("/index.html"), nullptr);
  // The app page must be the client's real page, which carries the root element.
  EXPECT_NE(Decompress(*store.Find("/index.html"))->find("<div id=\"root\">"), std::string::npos);
}

}  // namespace
}  // namespace lyravine::host
