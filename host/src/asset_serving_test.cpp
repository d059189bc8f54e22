/*
 * Checks the serving path against a small fixture store. It covers each lookup rule with the key
 * and fallback flag it must yield, percent-decoding with UTF-8 repair, content typing by extension
 * then signature, and ServeAsset's decompressed answer and its NotFound case.
 */
#include "asset_serving.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"

namespace lyravine::host {
namespace {

// The PNG signature from kTypesBySignature followed by filler; the explicit length counts only the
// signature bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// One entry per rule: a plain file, a page reached without ".html", a folder page, a name that
// needs decoding, and an image whose type must come from its bytes, since ".png" is not in the
// extension table.
testing::AssetFixture ClientFixture() {
  return testing::AssetFixture({
      {"/index.html", "<html>page</html>"},
      {"/assets/index-1.js", "console.log(1)"},
      {"/privacy-policy.html", "privacy"},
      {"/docs/index.html", "docs"},
      {"/über grün.txt", "umlaut"},
      {"/favicon.png", kPng},
  });
}

TEST(AssetServingTest, FollowsTheServingSteps) {
  struct Case {
    std::string request;
    std::string key;
    bool fallback;
  };
  // A case passes only when both the key and the fallback flag match. "/%ZZ" keeps its invalid
  // escape as written, so "%ZZ" is looked up, misses, and falls back.
  const Case kCases[] = {
      {"", "/index.html", false},
      {"/", "/index.html", false},
      {"/index.html", "/index.html", false},
      {"/assets/index-1.js", "/assets/index-1.js", false},
      {"/assets/index-1.js/", "/assets/index-1.js", false},  // one trailing "/" dropped
      {"/privacy-policy", "/privacy-policy.html", false},    // "/p.html"
      {"/docs", "/docs/index.html", false},                  // "/p/index.html"
      {"/docs/", "/docs/index.html", false},
      {"/%C3%BCber%20gr%C3%BCn.txt", "/über grün.txt", false},
      {"/assets%2Findex-1.js", "/assets/index-1.js", false},  // decoded after the slash rule
      {"/nothing", "/index.html", true},
      {"/nothing/deeper/still", "/index.html", true},
      {"/assets/index-1.js//", "/index.html", true},  // only one trailing "/" is dropped
      {"//index.html", "/index.html", true},          // only one leading "/" is dropped
      {"/%ZZ", "/index.html", true},
  };
  // The fixture owns the entries that the store only views, so it has to stay alive for the whole
  // loop.
  testing::AssetFixture fixture = ClientFixture();
  AssetStore store = fixture.store();
  for (const Case& c : kCases) {
    AssetLookup lookup = LookUpAsset(store, c.request);
    // ASSERT ends the test at the first null entry, so the key check below never dereferences
    // null.
    ASSERT_NE(lookup.entry, nullptr) << c.request;
    EXPECT_EQ(lookup.entry->path, c.key) << c.request;
    EXPECT_EQ(lookup.fallback, c.fallback) << c.request;
  }
}

TEST(AssetServingTest, PercentDecodingReplacesInvalidUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Valid UTF-8 from escapes passes through, and each bad or truncated byte becomes the
  // replacement character. Raw non-UTF-8 bytes that were never escaped are repaired too.
  const Case kCases[] = {
      {"plain", "plain"},
      {"a%20b", "a b"},
      {"%e2%82%ac", "€"},
      {"%FF", "\xEF\xBF\xBD"},
      {"a%C3", "a\xEF\xBF\xBD"},    // truncated sequence
      {"%C3%28", "\xEF\xBF\xBD("},  // bad continuation byte
      {"%", "%"},                   // incomplete escapes stay as written
      {"%4", "%4"},
      {"%G1", "%G1"},
      {"100%", "100%"},
      {"%2541", "%41"},  // decoded once only
      {"raw\xFFtext", "raw\xEF\xBF\xBDtext"},
  };
  for (const Case& c : kCases) EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
}

TEST(AssetServingTest, ContentTypeByExtensionThenSignature) {
  struct Case {
    std::string key;
    std::string bytes;
    std::string type;
  };
  // Text types pass empty bytes because only the extension decides them. "/no-extension" and
  // "/fake.png" show that sniffing ignores the name, and "/short" shows that a partial signature
  // does not match.
  const Case kCases[] = {
      {"/index.html", "", "text/html"},
      {"/assets/a.js", "", "text/javascript"},
      {"/assets/a.css", "", "text/css"},
      {"/manifest.json", "", "application/json"},
      {"/favicon.ico", "", "image/vnd.microsoft.icon"},
      {"/logo.svg", "<svg/>", "image/svg+xml"},
      {"/robots.txt", "", "text/plain"},
      {"/favicon.png", kPng, "image/png"},
      {"/preview.jpeg", "\xFF\xD8\xFF\xE0rest", "image/jpeg"},
      {"/pdfs/deck.pdf", "%PDF-1.7", "application/pdf"},
      {"/no-extension", kPng, "image/png"},  // sniffed whatever the name
      {"/fake.png", "not a png", "application/octet-stream"},
      {"/.DS_Store", "\0\0\0\1Bud1", "application/octet-stream"},
      {"/short", "\x89P", "application/octet-stream"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ContentTypeFor(c.key, c.bytes), c.type) << c.key;
}

TEST(AssetServingTest, ServesDecompressedBytesWithType) {
  testing::AssetFixture fixture = ClientFixture();
  AssetStore store = fixture.store();
  // An unknown route gets the app page, flagged as a fallback and typed by the page's own key.
  auto page = ServeAsset(store, "/some/route");
  ASSERT_TRUE(page.ok()) << page.status().ToString();
  EXPECT_EQ(page->bytes, "<html>page</html>");
  EXPECT_EQ(page->content_type, "text/html");
  EXPECT_TRUE(page->fallback);
  auto icon = ServeAsset(store, "/favicon.png");
  ASSERT_TRUE(icon.ok());
  EXPECT_EQ(icon->bytes, kPng);
  EXPECT_EQ(icon->content_type, "image/png");
}

TEST(AssetServingTest, StoreWithoutPageIsNotFound) {
  testing::AssetFixture fixture({{"/a.js", "a"}});
  AssetStore store = fixture.store();
  // With no "/index.html" an unknown path has nothing to fall back on, yet a direct hit is still
  // served.
  EXPECT_EQ(ServeAsset(store, "/missing").status().code(), Code::kNotFound);
  EXPECT_TRUE(ServeAsset(store, "/a.js").ok());
}

}  // namespace
}  // namespace lyravine::host
