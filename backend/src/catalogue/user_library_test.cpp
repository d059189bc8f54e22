/*
 * Tests EnsureLibrary and its trigger against a real database opened in a fresh temporary
 * directory for each test. The fixture writes records from field text, reads them back, lists the
 * libraries, and polls a user record until the background trigger has linked a library. The tests
 * check that each new user gets a distinct empty library owned by its uid, and that a record
 * already naming a library keeps it without a new one being made. They also check that repeated
 * calls are idempotent, that a missing user is not-found, and that a deleted and recreated user
 * gets its old, non-empty library back.
 */
#include "catalogue/user_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/value_codec.h"
#include "temp_dir.h"

namespace lyravine::catalogue {
namespace {

using std::chrono::steady_clock;

class UserLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh directory per test means every library count below starts from zero.
    auto opened = docs::Database::Open({data_.path(), nullptr});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
  }
  // Shutdown runs before the members are destroyed; `database_` is declared after `data_`, so it
  // is also destroyed before the directory.
  void TearDown() override { database_->Shutdown(); }

  void Put(std::string_view path, std::string_view fields) {
    docs::Write write;
    write.path = *ResourcePath::ParseDocument(path);
    write.fields = DecodeFieldsText(fields).value();
    ASSERT_TRUE(database_->Commit({std::move(write)}).ok());
  }
  std::optional<Document> Get(std::string_view path) {
    return database_->Get(*ResourcePath::ParseDocument(path)).value().document;
  }
  std::vector<Document> Libraries() {
    return database_->List(*ResourcePath::ParseCollection("libraries")).value();
  }
  // The user's `libraryID` once a trigger set it, or "" after a bounded wait.
  std::string AwaitLibraryId(std::string_view uid) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < deadline) {
      std::optional<Document> user = Get("users/" + std::string(uid));
      // The trigger runs in the background, so the test polls every 5 ms, and the 10-second
      // deadline keeps a trigger that never fires from hanging the test.
      if (user && user->fields.contains("libraryID")) return user->fields.at("libraryID").string();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "";
  }

  testing::TempDir data_;
  SystemClock clock_;
  std::unique_ptr<docs::Database> database_;
};

TEST_F(UserLibraryTest, TriggerGivesEachNewUserRecordItsOwnEmptyLibrary) {
  functions::TriggerDispatcher triggers({*database_, clock_}, [](std::string_view) {});
  ASSERT_TRUE(AddLibraryTrigger(triggers).ok());
  triggers.Start();
  Put("users/ada", R"({"name": "Ada"})");
  // Bob's record already names a library, so EnsureLibrary answers "kept" without writing; the
  // count of 2 below proves no library was made for him.
  Put("users/bob", R"({"name": "Bob", "libraryID": "kept"})");
  Put("users/cem", R"({"name": "Cem"})");
  const std::string ada = AwaitLibraryId("ada");
  const std::string cem = AwaitLibraryId("cem");
  triggers.Stop();

  ASSERT_FALSE(ada.empty());
  ASSERT_FALSE(cem.empty());
  // Distinct ids show that each user got a library of their own, not a shared one.
  EXPECT_NE(ada, cem);
  const std::optional<Document> library = Get("libraries/" + ada);
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(library->fields, DecodeFieldsText(R"({"songs": [], "owner": "ada"})").value());
  // The other fields of the record stay; a record that names a library keeps it, and no
  // library is made for it.
  EXPECT_EQ(Get("users/ada")->fields.at("name"), Value("Ada"));
  EXPECT_EQ(Get("users/bob")->fields.at("libraryID"), Value("kept"));
  // Two libraries, ada's and cem's; none for bob.
  EXPECT_EQ(Libraries().size(), 2u);
}

TEST_F(UserLibraryTest, EnsureLibraryIsIdempotentAndNeedsAUserRecord) {
  Put("users/ada", R"({"name": "Ada"})");
  Result<std::string> first = EnsureLibrary(*database_, "ada");
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  Result<std::string> second = EnsureLibrary(*database_, "ada");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
  // The second call found `libraryID` on the record and wrote nothing, so one library remains.
  EXPECT_EQ(Libraries().size(), 1u);
  EXPECT_EQ(EnsureLibrary(*database_, "nobody").status().code(), Code::kNotFound);
}

TEST_F(UserLibraryTest, ARecreatedUserRecordGetsItsOwnLibraryBack) {
  Put("users/bob", R"({"name": "Bob"})");
  const std::string bobs = EnsureLibrary(*database_, "bob").value();
  Put("users/ada", R"({"name": "Ada"})");
  const std::string first = EnsureLibrary(*database_, "ada").value();
  // Giving the library a song lets the checks below tell a reused library from a new, empty one.
  Put("libraries/" + first, R"({"songs": ["s1"], "owner": "ada"})");
  // Three delete-and-recreate rounds show that each round finds the same owned library rather than
  // making another.
  for (int round = 0; round < 3; ++round) {
    docs::Write remove;
    remove.kind = docs::Write::Kind::kDelete;
    remove.path = *ResourcePath::ParseDocument("users/ada");
    ASSERT_TRUE(database_->Commit({std::move(remove)}).ok());
    Put("users/ada", R"({"name": "Ada again"})");
    Result<std::string> again = EnsureLibrary(*database_, "ada");
    ASSERT_TRUE(again.ok()) << again.status().ToString();
    EXPECT_EQ(*again, first);
  }
  EXPECT_EQ(Get("users/ada")->fields.at("libraryID"), Value(first));
  EXPECT_EQ(Get("libraries/" + first)->fields.at("songs"), Value(Array{Value("s1")}));
  // Still only bob's and ada's libraries: no round made a new one.
  EXPECT_EQ(Libraries().size(), 2u);
  // Bob's record still names his own library, so ada's rounds did not touch it.
  EXPECT_EQ(EnsureLibrary(*database_, "bob").value(), bobs);
}

}  // namespace
}  // namespace lyravine::catalogue
