/*
 * Checks ProfileGenresUnion against a table of profile texts, and RefreshProfileGenres against a
 * database opened in a temporary directory. The refresh tests wrap that database in
 * InterleavingDatabase. With no writes it only counts commits. With writes on the user path, those
 * writes land after the refresh has read the record, which shows that a concurrent change or
 * deletion is kept.
 */
#include "community/profile_genres.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/value_codec.h"
#include "docs/testing/interleaving_database.h"
#include "temp_dir.h"

namespace lyravine::community {
namespace {

// Turns a fields text into a Map; the literals below use that text form.
Map Fields(std::string_view text) { return DecodeFieldsText(text).value(); }

// One table row: profile texts in category order, and the union expected from them.
struct UnionCase {
  const char* name;
  std::vector<const char*> profiles;  // in category order
  Array expected;
};

// The rows cover trimming of no-break and ideographic spaces, inner spaces kept, blank genres
// dropped, case-only repeats across and within profiles, and non-list or non-text entries ignored.
TEST(ProfileGenresUnionTest, TrimsDropsEmptiesAndKeepsTheFirstSpellingInOrder) {
  const std::vector<UnionCase> cases = {
      {"no profile", {}, {}},
      {"trimmed, the client's white space included",
       {R"({"genres": ["  Pop ", "\tR&B\n", "\u00a0Soul\u3000", "Lo\u00a0Fi"]})"},
       {"Pop", "R&B", "Soul", "Lo\u00a0Fi"}},
      {"empty and blank genres dropped, as an empty form field leaves",
       {R"({"genres": [""]})", R"({"genres": ["  ", "Jazz", ""]})"},
       {"Jazz"}},
      {"the same genre in two categories once, first spelling kept",
       {R"({"genres": ["hip-hop", "Rock"]})", R"({"genres": ["Hip-Hop", " ROCK", "Funk"]})"},
       {"hip-hop", "Rock", "Funk"}},
      {"duplicates within one profile", {R"({"genres": ["Ärger", "ärger", "Ärger"]})"}, {"Ärger"}},
      {"words are not merged",
       {R"({"genres": ["Rap", "Trap", "Rap Pop"]})"},
       {"Rap", "Trap", "Rap Pop"}},
      {"what is not a list of text counts as none",
       {R"({"genres": "Pop"})", R"({"name": "no genres"})",
        R"({"genres": [1, null, ["Pop"], "Dub"]})"},
       {"Dub"}},
  };
  for (const UnionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every Map is stored before any pointer is taken, so growth of the vector cannot leave a
    // pointer dangling.
    std::vector<Map> profiles;
    for (const char* profile : c.profiles) profiles.push_back(Fields(profile));
    std::vector<const Map*> pointers;
    pointers.reserve(profiles.size());
    for (const Map& profile : profiles) pointers.push_back(&profile);
    EXPECT_EQ(ProfileGenresUnion(pointers), c.expected);
  }
}

using docs::testing::InterleavingDatabase;

class ProfileGenresRefreshTest : public ::testing::Test {
 protected:
  // Each test gets a fresh store under its own temporary directory; TearDown shuts it down.
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), nullptr});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
  }
  void TearDown() override { database_->Shutdown(); }

  // Dereferences the parse result, so it is only for valid document paths.
  static ResourcePath PathOf(std::string_view path) { return *ResourcePath::ParseDocument(path); }
  void Put(std::string_view path, std::string_view fields) {
    ASSERT_TRUE(database_->Commit({SetOf(path, fields)}).ok());
  }
  static docs::Write SetOf(std::string_view path, std::string_view fields) {
    docs::Write write;
    write.path = PathOf(path);
    write.fields = Fields(fields);
    return write;
  }
  static docs::Write DeleteOf(std::string_view path) {
    docs::Write write;
    write.kind = docs::Write::Kind::kDelete;
    write.path = PathOf(path);
    return write;
  }
  // Empty when the document does not exist.
  std::optional<Document> Stored(std::string_view path) {
    return database_->Get(PathOf(path)).value().document;
  }

  testing::TempDir data_;
  std::unique_ptr<docs::Database> database_;
};

TEST_F(ProfileGenresRefreshTest, FollowsTheProfilesAndWritesOnlyOnChange) {
  Put("users/ava", R"({"name": "Ava"})");
  Put("communities/writers/users/ava", R"({"uid": "ava", "genres": ["Soul ", "pop"]})");
  Put("communities/singers/users/ava", R"({"uid": "ava", "genres": ["Pop", "Jazz"]})");
  // Another user's profile and a category that does not exist stay out.
  Put("communities/singers/users/bob", R"({"uid": "bob", "genres": ["Metal"]})");
  Put("communities/dancers/users/ava", R"({"uid": "ava", "genres": ["Tango"]})");
  // The singers profile gives Pop and Jazz. The writers profile gives Soul (trimmed) and pop,
  // which repeats Pop and is dropped. Bob's profile and the dancers category are never read.
  ASSERT_TRUE(RefreshProfileGenres(*database_, "ava").ok());
  // Singers come before writers, whatever was written first.
  EXPECT_EQ(Stored("users/ava")->fields.at("genres"), Value(Array{"Pop", "Jazz", "Soul"}));
  EXPECT_EQ(Stored("users/ava")->fields.at("name"), Value("Ava"));

  // No interleaved writes, so this wrapper only counts commits; the genres already match, so the
  // refresh commits nothing.
  InterleavingDatabase counting(*database_, PathOf("users/ava"), {});
  ASSERT_TRUE(RefreshProfileGenres(counting, "ava").ok());
  EXPECT_EQ(counting.commits(), 0);

  // Dropping the singers profile changes the union to Soul, pop. Dropping the writers profile as
  // well leaves an empty list, which is written because the record holds a non-empty one: two
  // commits in all.
  ASSERT_TRUE(database_->Commit({DeleteOf("communities/singers/users/ava")}).ok());
  ASSERT_TRUE(RefreshProfileGenres(counting, "ava").ok());
  EXPECT_EQ(Stored("users/ava")->fields.at("genres"), Value(Array{"Soul", "pop"}));
  ASSERT_TRUE(database_->Commit({DeleteOf("communities/writers/users/ava")}).ok());
  ASSERT_TRUE(RefreshProfileGenres(counting, "ava").ok());
  EXPECT_EQ(Stored("users/ava")->fields.at("genres"), Value(Array{}));
  EXPECT_EQ(counting.commits(), 2);

  // A user who never had genres and still has none is not written.
  Put("users/cem", R"({"name": "Cem"})");
  // A blank genre yields an empty union, and the record has no field, which counts as unchanged.
  Put("communities/managers/users/cem", R"({"uid": "cem", "genres": [""]})");
  InterleavingDatabase untouched(*database_, PathOf("users/cem"), {});
  ASSERT_TRUE(RefreshProfileGenres(untouched, "cem").ok());
  EXPECT_EQ(untouched.commits(), 0);
  EXPECT_FALSE(Stored("users/cem")->fields.contains("genres"));
}

TEST_F(ProfileGenresRefreshTest, AMissingUserRecordIsNotMadeForAProfile) {
  // There is no users/ghost record, so the refresh returns OK and writes nothing.
  Put("communities/producers/users/ghost", R"({"uid": "ghost", "genres": ["House"]})");
  ASSERT_TRUE(RefreshProfileGenres(*database_, "ghost").ok());
  EXPECT_FALSE(Stored("users/ghost").has_value());

  // Deleted between the read and the write: not made again either.
  Put("users/gone", R"({"name": "Gone"})");
  Put("communities/producers/users/gone", R"({"uid": "gone", "genres": ["House"]})");
  std::vector<docs::Write> removal;
  removal.push_back(DeleteOf("users/gone"));
  // The record's deletion lands after the refresh has read it. The guarded write is then refused,
  // the re-read finds no record, and the refresh returns OK without recreating it.
  InterleavingDatabase racing(*database_, PathOf("users/gone"), std::move(removal));
  ASSERT_TRUE(RefreshProfileGenres(racing, "gone").ok());
  ASSERT_TRUE(racing.interloper_result().ok()) << racing.interloper_result().ToString();
  EXPECT_FALSE(Stored("users/gone").has_value());
}

TEST_F(ProfileGenresRefreshTest, AUserRecordChangeCommittedDuringTheRecomputeIsKept) {
  Put("users/ava", R"({"name": "Ava", "followers": 1})");
  Put("communities/engineers/users/ava", R"({"uid": "ava", "genres": ["Dub"]})");
  // Committed after the refresh read the record: a new name and one more follower.
  docs::Write change = SetOf("users/ava", R"({"name": "Ava Stone"})");
  change.merge = docs::Write::Merge::kAll;
  docs::FieldTransform follow;
  follow.field = FieldPath({"followers"});
  follow.kind = docs::FieldTransform::Kind::kIncrement;
  follow.operand = Value(1);
  change.transforms.push_back(std::move(follow));
  std::vector<docs::Write> changes;
  changes.push_back(std::move(change));
  InterleavingDatabase racing(*database_, PathOf("users/ava"), std::move(changes));

  // The first commit meets the newer version and is refused. The retry reads the changed record
  // and writes only `genres`, so name and followers survive.
  ASSERT_TRUE(RefreshProfileGenres(racing, "ava").ok());
  ASSERT_TRUE(racing.interloper_result().ok()) << racing.interloper_result().ToString();
  const Map stored = Stored("users/ava")->fields;
  EXPECT_EQ(stored.at("name"), Value("Ava Stone"));
  EXPECT_EQ(stored.at("followers"), Value(2));
  EXPECT_EQ(stored.at("genres"), Value(Array{"Dub"}));
  EXPECT_EQ(racing.commits(), 2);  // refused once, then written over the newer version
}

}  // namespace
}  // namespace lyravine::community
