/*
 * Table test for ParseByteRange: each row gives a header and an object size, and either the
 * expected offset and length or that the range is refused as failed-precondition. Rows cover
 * clamping, suffixes longer than the object, empty objects and malformed text. An empty header is
 * checked last: it succeeds with no range.
 */
#include "files/byte_range.h"

#include <gtest/gtest.h>

namespace lyravine::files {
namespace {

TEST(ByteRangeTest, ParsesTheThreeFormsAndRefusesWhatCannotBeServed) {
  struct Case {
    std::string_view header;
    uint64_t size;
    bool satisfiable;
    uint64_t offset;
    uint64_t length;
  };
  // "bytes=5" has no dash, "items=0-1" has the wrong unit, and "bytes=200-100" ends before it
  // starts.
  const Case cases[] = {
      {"bytes=0-99", 1000, true, 0, 100},
      {"bytes=100-199", 1000, true, 100, 100},
      {"bytes=990-5000", 1000, true, 990, 10},  // the end is clamped
      {"bytes=999-999", 1000, true, 999, 1},
      {"bytes=500-", 1000, true, 500, 500},
      {"bytes=-1", 1000, true, 999, 1},
      {"bytes=-250", 1000, true, 750, 250},
      {"bytes=-5000", 1000, true, 0, 1000},  // a suffix longer than the object is all of it
      {"bytes=1000-", 1000, false, 0, 0},    // starts past the end
      {"bytes=200-100", 1000, false, 0, 0},
      {"bytes=-0", 1000, false, 0, 0},
      {"bytes=0-", 0, false, 0, 0},
      {"bytes=-1", 0, false, 0, 0},
      {"bytes=0-1,5-6", 1000, false, 0, 0},  // several ranges
      {"items=0-1", 1000, false, 0, 0},
      {"bytes=a-b", 1000, false, 0, 0},
      {"bytes=5", 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    Result<std::optional<ByteRange>> range = ParseByteRange(c.header, c.size);
    if (!c.satisfiable) {
      // Refused rows check only the code; their offset and length are unused.
      EXPECT_EQ(range.status().code(), Code::kFailedPrecondition);
      continue;
    }
    // ASSERT, so the dereferences below only run on a present range.
    ASSERT_TRUE(range.ok() && range->has_value());
    EXPECT_EQ((*range)->offset, c.offset);
    EXPECT_EQ((*range)->length, c.length);
  }
  Result<std::optional<ByteRange>> whole = ParseByteRange("", 1000);
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->has_value());
}

}  // namespace
}  // namespace lyravine::files
