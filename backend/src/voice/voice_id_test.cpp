#include "voice/voice_id.h"

#include <gtest/gtest.h>

#include <string>

namespace lyravine::voice {
namespace {

struct IdCase {
  std::string uid;
  int id;
};

// Worked out by hand from h = h * 31 + c over UTF-16 units, with 32-bit wrap.
const IdCase kCases[] = {
    {"abc", 6354},
    {"knu", 6354},  // collides with abc: 106354 against 96354
    {"", 1},
    {"a", 97},
    {"dzv", 1},                              // h = 100000, a remainder of 0
    {"zzzzzzzzzzzzzzzzzzzzzzzzzzzz", 9120},  // h wraps to -331029120
    {"\xc3\x84rger", 8518},                  // Ä is one UTF-16 unit
    {"\xf0\x9f\x8e\xb5x", 2575},             // U+1F3B5 is a surrogate pair, then x
};

TEST(VoiceUserIdTest, FollowsTheHashOverUtf16Units) {
  for (const IdCase& c : kCases) EXPECT_EQ(VoiceUserId(c.uid), c.id) << c.uid;
}

}  // namespace
}  // namespace lyravine::voice
