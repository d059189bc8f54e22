/*
 * Tests that a signer's tokens verify back to their claims, that tampered, foreign, expired and
 * malformed tokens fail as unauthenticated with the expected detail code, and that the key file
 * survives reopening with private permissions; a last test checks the base64url codec.
 */
#include "auth/token_signer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "auth/auth_error.h"
#include "auth/testing/error_code.h"
#include "auth/token_codec.h"
#include "temp_dir.h"

namespace lyravine::auth {
namespace {

using testing::CodeOf;

constexpr int64_t kNow = 1'800'000'000;

// Issued at kNow, expiring an hour later, with the sign-in ten seconds before issue.
IdTokenClaims Claims() { return {"u1", "a@b.io", true, kNow, kNow + 3600, kNow - 10}; }
Timestamp At(int64_t seconds) { return Timestamp{seconds * 1'000'000}; }
TEST(TokenSignerTest, RoundTripsTheClaims) {
  const TokenSigner signer = TokenSigner::Ephemeral();
  Result<IdTokenClaims> claims = signer.Verify(signer.Sign(Claims()), At(kNow + 5));
  ASSERT_TRUE(claims.ok()) << claims.status().ToString();
  EXPECT_EQ(claims->uid, "u1");
  EXPECT_EQ(claims->email, "a@b.io");
  EXPECT_TRUE(claims->email_verified);
  EXPECT_EQ(claims->expires_at, kNow + 3600);
  EXPECT_EQ(claims->auth_time, kNow - 10);
}

TEST(TokenSignerTest, RefusesBadTokens) {
  const TokenSigner signer = TokenSigner::Ephemeral();
  const std::string token = signer.Sign(Claims());
  const std::size_t dot = token.rfind('.');
  std::string tampered_signature = token;
  // Swaps A for B and anything else for A, so a character of the signature part always changes.
  tampered_signature[dot + 3] = tampered_signature[dot + 3] == 'A' ? 'B' : 'A';
  IdTokenClaims admin = Claims();
  admin.uid = "admin";
  const std::string other_payload = signer.Sign(admin);
  // The admin token's header and payload joined to the first token's signature, which was made
  // over another payload.
  const std::string swapped_payload =
      other_payload.substr(0, other_payload.rfind('.')) + token.substr(dot);
  struct Case {
    std::string name;
    std::string token;
    const TokenSigner* signer;
    int64_t now;
    std::string code;
  };
  const TokenSigner stranger = TokenSigner::Ephemeral();
  // The expired case verifies at exactly kNow + 3600, the expiry itself, which already counts as
  // expired.
  const std::vector<Case> cases = {
      {"tampered signature", tampered_signature, &signer, kNow, "auth/invalid-id-token"},
      {"payload of another token", swapped_payload, &signer, kNow, "auth/invalid-id-token"},
      {"other key", token, &stranger, kNow, "auth/invalid-id-token"},
      {"expired", token, &signer, kNow + 3600, "auth/user-token-expired"},
      {"two parts", token.substr(0, dot), &signer, kNow, "auth/invalid-id-token"},
      {"not base64url", "a.b.c!", &signer, kNow, "auth/invalid-id-token"},
      {"empty", "", &signer, kNow, "auth/invalid-id-token"},
  };
  for (const Case& c : cases) {
    Result<IdTokenClaims> claims = c.signer->Verify(c.token, At(c.now));
    ASSERT_FALSE(claims.ok()) << c.name;
    EXPECT_EQ(CodeOf(claims.status()), c.code) << c.name;
    // Whatever the detail code, each refusal carries the unauthenticated status.
    EXPECT_EQ(claims.status().code(), Code::kUnauthenticated) << c.name;
  }
}

TEST(TokenSignerTest, KeepsItsKeyAcrossRestartsInAPrivateFile) {
  testing::TempDir dir;
  Result<TokenSigner> first = TokenSigner::OpenOrCreate(dir.path() / "keys");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "keys" / "id_token.ed25519").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  Result<TokenSigner> second = TokenSigner::OpenOrCreate(dir.path() / "keys");
  ASSERT_TRUE(second.ok()) << second.status().ToString();
  // Verifying the first signer's token with the second shows the same key pair was read back.
  EXPECT_TRUE(second->Verify(first->Sign(Claims()), At(kNow)).ok());
}

TEST(TokenSignerTest, RefusesAKeyFileOthersCanRead) {
  testing::TempDir dir;
  ASSERT_TRUE(TokenSigner::OpenOrCreate(dir.path()).ok());
  ::chmod((dir.path() / "id_token.ed25519").c_str(), 0644);
  Result<TokenSigner> reopened = TokenSigner::OpenOrCreate(dir.path());
  ASSERT_FALSE(reopened.ok());
  EXPECT_EQ(reopened.status().code(), Code::kFailedPrecondition);
}

TEST(TokenCodecTest, Base64UrlRoundTripsAndRefusesPadding) {
  const std::string bytes("\xfb\xff\x00\x3e", 4);
  // Four bytes are 32 bits, so six characters without padding; the text holds '-' and '_', where
  // base64url differs from standard base64, and the last check feeds '+' and '/' instead.
  EXPECT_EQ(Base64UrlEncode(bytes), "-_8APg");
  EXPECT_EQ(Base64UrlDecode("-_8APg"), bytes);
  EXPECT_FALSE(Base64UrlDecode("-_8APg==").has_value());
  EXPECT_FALSE(Base64UrlDecode("+/8APg").has_value());
}

}  // namespace
}  // namespace lyravine::auth
