/*
 * Tests three edge parsers in one place: object path validation, byte-range parsing against a
 * known object size, and the streaming SHA-256 hasher.
 */
#include "files/object_path.h"

#include <gtest/gtest.h>

#include <string>

#include "files/byte_range.h"
#include "files/sha256.h"

namespace lyravine::files {
namespace {

TEST(ObjectPathTest, AcceptsAndRefusesPaths) {
  struct Case {
    std::string path;
    bool valid;
  };
  const Case cases[] = {
      {"profileImages/u1.jpg", true},
      {"songs/u1/abc/audio.mp3", true},
      {"a", true},
      {"名前/ファイル.png", true},
      {"with space/and%percent", true},
      {std::string(1024, 'a'), true},
      {std::string(1025, 'a'), false},
      {"", false},
      {"/leading", false},
      {"trailing/", false},
      {"double//slash", false},
      {"..", false},
      {"a/../b", false},
      {"a/./b", false},
      {std::string("nul") + '\0' + "byte", false},
      {"tab\there", false},
      {"line\nbreak", false},
      {"del\x7f", false},
      {"bad\xff utf8", false},
      {"\xc0\xaf overlong", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidateObjectPath(c.path).ok(), c.valid) << c.path;
  }
}

TEST(ByteRangeTest, ParsesOneRangeAgainstTheSize) {
  struct Case {
    std::string header;
    uint64_t offset;
    uint64_t length;
  };
  // Against a size of 100, an end past the size is clamped (90-500 gives 10 bytes), a suffix takes
  // the last bytes (-10 gives offset 90), and a suffix longer than the object gives all of it.
  const Case cases[] = {
      {"bytes=0-0", 0, 1},      {"bytes=0-99", 0, 100}, {"bytes=10-", 10, 90},
      {"bytes=90-500", 90, 10}, {"bytes=-10", 90, 10},  {"bytes=-1000", 0, 100},
  };
  for (const Case& c : cases) {
    Result<std::optional<ByteRange>> range = ParseByteRange(c.header, 100);
    ASSERT_TRUE(range.ok() && range->has_value()) << c.header;
    EXPECT_EQ((*range)->offset, c.offset) << c.header;
    EXPECT_EQ((*range)->length, c.length) << c.header;
  }
  // No header means the whole object, which is told apart from a range by an empty optional rather
  // than an error.
  Result<std::optional<ByteRange>> whole = ParseByteRange("", 100);
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->has_value());
}

TEST(ByteRangeTest, RefusesUnsatisfiableRanges) {
  // Each is refused: a start at the size, an end before the start, an empty suffix, another unit,
  // several ranges, non-digits, no range and no dash.
  for (const std::string header : {"bytes=100-", "bytes=5-4", "bytes=-0", "items=0-1",
                                   "bytes=0-1,3-4", "bytes=a-b", "bytes=", "bytes=1"}) {
    Result<std::optional<ByteRange>> range = ParseByteRange(header, 100);
    ASSERT_FALSE(range.ok()) << header;
    EXPECT_EQ(range.status().code(), Code::kFailedPrecondition) << header;
  }
  // An empty object has no byte to satisfy even a suffix range.
  EXPECT_FALSE(ParseByteRange("bytes=-5", 0).ok());
}

TEST(Sha256Test, MatchesKnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Fed in uneven pieces across block boundaries, the digest is the same as in one piece.
  const std::string million(1000000, 'a');
  Sha256 hasher;
  // 777 is not a multiple of SHA-256's 64-byte block, so the pieces straddle block boundaries.
  for (std::size_t at = 0; at < million.size(); at += 777) {
    hasher.Update(std::string_view(million).substr(at, 777));
  }
  EXPECT_EQ(hasher.FinishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace lyravine::files
