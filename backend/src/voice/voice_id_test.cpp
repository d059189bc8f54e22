#include "voice/voice_id.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "shared_cases.h"

namespace lyravine::voice {
namespace {

// The client derives the same ids from the same table.
TEST(VoiceUserIdTest, FollowsTheSharedTable) {
  const nlohmann::json cases = testing::SharedCases("voiceIds.json");
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string uid = c["uid"];
    EXPECT_EQ(VoiceUserId(uid), c["voiceId"].get<int>()) << uid;
  }
}

TEST(VoiceUserIdTest, CountsBytesThatAreNoUtf8AsReplacementCharacters) {
  EXPECT_EQ(VoiceUserId("\xff"), VoiceUserId("\xef\xbf\xbd"));
}

}  // namespace
}  // namespace lyravine::voice
