#include "open_target.h"

#include <gtest/gtest.h>

#include <string>

namespace lyravine::host {
namespace {

TEST(OpenTargetTest, AcceptsOnlyTheFourSchemesWithAWordAndMore) {
  struct Case {
    std::string target;
    bool openable;
  };
  const Case kCases[] = {
      {"https://example.com/path?q=1", true},
      {"https://ab", true},  // two characters after the slashes
      {"http://x.y", true},
      {"mailto:ab", true},
      {"mailto:someone@example.com", true},
      {"tel:12", true},
      {"tel:+4912", false},  // "+" is not a word character
      {"https://_x", true},
      {"https://ü.de", true},  // Unicode letters are word characters
      {"https://١٢", true},    // and so are Unicode digits
      {"https://a", false},    // nothing after the word run
      {"https://a\n", false},  // a line end does not count as the character after it
      {"https://a\nb", false},
      {"https://ab\n", true},
      {"https://-ab", false},
      {"https:// ab", false},
      {"https://", false},
      {"mailto:a", false},
      {"tel:1", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://example.com", false},  // the scheme is matched as written
      {" https://example.com", false},
      {"", false},
      {"https://a\xFF"
       "b",
       false},  // invalid UTF-8
      {std::string("https://a\0b", 11), false},
  };
  for (const Case& c : kCases) EXPECT_EQ(IsOpenableTarget(c.target), c.openable) << c.target;
}

}  // namespace
}  // namespace lyravine::host
