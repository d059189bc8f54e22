/*
 * Checks GrantSigner end to end: a grant issued for one reader and path verifies until the second
 * before its expiry, and each altered grant, path or time is refused with permission-denied.
 */
#include "files/object_grants.h"

#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"

namespace lyravine::files {
namespace {

constexpr int64_t kNow = 1'765'760'000;

GrantKey KeyOf(unsigned char fill) {
  GrantKey key{};
  key.fill(fill);
  return key;
}

// Verify divides micros by kMicrosPerSecond, so whole seconds map back exactly.
Timestamp At(int64_t seconds) { return Timestamp{seconds * kMicrosPerSecond}; }

TEST(ObjectGrantsTest, OpensOnlyItsObjectForItsReaderUntilItExpires) {
  const GrantSigner signer(KeyOf(1));
  const std::string grant = signer.Issue("reader1", "songs/s1.m4a", kNow + 3600);
  Result<std::string> reader = signer.Verify(grant, "songs/s1.m4a", At(kNow));
  ASSERT_TRUE(reader.ok()) << reader.status().ToString();
  EXPECT_EQ(*reader, "reader1");
  EXPECT_TRUE(signer.Verify(grant, "songs/s1.m4a", At(kNow + 3599)).ok());

  // The signature keeps its leading dot, so the cases below can graft it onto another uid or
  // expiry; the MAC then no longer matches the signed text.
  const std::string signature = grant.substr(grant.rfind('.'));
  struct Case {
    std::string name;
    std::string grant;
    std::string path;
    int64_t now;
  };
  const Case cases[] = {
      {"expired", grant, "songs/s1.m4a", kNow + 3600},
      {"another object", grant, "songs/s2.m4a", kNow},
      {"another reader", "reader2." + std::to_string(kNow + 3600) + signature, "songs/s1.m4a",
       kNow},
      {"a later expiry", "reader1." + std::to_string(kNow + 7200) + signature, "songs/s1.m4a",
       kNow},
      {"another key", GrantSigner(KeyOf(2)).Issue("reader1", "songs/s1.m4a", kNow + 3600),
       "songs/s1.m4a", kNow},
      {"no signature", "reader1." + std::to_string(kNow + 3600), "songs/s1.m4a", kNow},
      {"no reader", "." + std::to_string(kNow + 3600) + signature, "songs/s1.m4a", kNow},
      {"a bad expiry", "reader1.soon" + signature, "songs/s1.m4a", kNow},
      {"a short signature", grant.substr(0, grant.size() - 4), "songs/s1.m4a", kNow},
      {"empty", "", "songs/s1.m4a", kNow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Malformed, mis-signed and expired grants share one code, so each case checks only the code,
    // not which reason was given.
    EXPECT_EQ(signer.Verify(c.grant, c.path, At(c.now)).status().code(), Code::kPermissionDenied);
  }
}

}  // namespace
}  // namespace lyravine::files
