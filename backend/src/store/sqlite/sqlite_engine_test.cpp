/*
 * Tests the SQLite engine end to end through the Engine interface, in a temporary directory. The
 * fixture opens the engine in SetUp, and Reopen drops and reopens it to check what survives on
 * disk. The helpers commit whole transactions, read through a fresh read view each time, and
 * collect ids from collection and index scans. The cases check index upkeep, savepoint scoping,
 * rollback when a transaction is abandoned, snapshot isolation, byte-order scans with bounds,
 * independence of subcollections, index ordering and early stop, the single-writer rule, atomic
 * visibility for concurrent readers, and the ways opening can fail.
 */
#include "store/sqlite/sqlite_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "core/value_codec.h"
#include "store/index_encoding.h"
#include "store/test_writes.h"
#include "temp_dir.h"

namespace lyravine::store {
namespace {

// Tests pass only well-formed paths, so the parse result is dereferenced directly.
ResourcePath Path(std::string_view text) { return *ResourcePath::Parse(text); }

class SqliteEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reopen(); }

  void Reopen() {
    // The old engine is released first, so its writer connection closes before the same file is
    // opened again.
    engine_.reset();
    auto opened = OpenSqliteEngine(dir_.path() / "data");
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    engine_ = std::move(opened).value();
  }

  // Commits one transaction that stores each (path, fields).
  void Write(const std::vector<std::pair<std::string, Map>>& documents, int64_t version = 1) {
    // One transaction per call: every document and the store's last version get the same version
    // number.
    auto txn = engine_->BeginWrite();
    ASSERT_TRUE(txn.ok()) << txn.status().ToString();
    for (const auto& [path, fields] : documents) {
      ASSERT_TRUE(PutFieldsForTest(**txn, Path(path), fields, version).ok());
    }
    ASSERT_TRUE((*txn)->SetLastVersion(version).ok());
    ASSERT_TRUE((*txn)->Commit().ok());
  }

  std::optional<Map> Read(ReadView& view, std::string_view path) {
    auto stored = view.Get(Path(path));
    EXPECT_TRUE(stored.ok()) << stored.status().ToString();
    // A missing document and a failed read both give nullopt; a failure also fails the test
    // through the EXPECT above.
    if (!stored.ok() || !stored->has_value()) return std::nullopt;
    auto document = DecodeStored(std::move(**stored));
    EXPECT_TRUE(document.ok());
    return document->fields;
  }

  // Each call opens a new view, so it sees everything committed so far; the temporary view lives
  // until the end of the full expression.
  std::optional<Map> Read(std::string_view path) { return Read(*NewView(), path); }

  std::unique_ptr<WriteTransaction> NewWrite() {
    auto txn = engine_->BeginWrite();
    EXPECT_TRUE(txn.ok()) << txn.status().ToString();
    return std::move(txn).value();
  }

  std::unique_ptr<ReadView> NewView() {
    auto view = engine_->BeginRead();
    EXPECT_TRUE(view.ok()) << view.status().ToString();
    return std::move(view).value();
  }

  std::vector<std::string> ScanIds(std::string_view collection, const IdRange& range = {},
                                   ScanDirection direction = ScanDirection::kForward) {
    std::vector<std::string> ids;
    // The temporary view stays alive for the whole scan because the call finishes within the same
    // full expression.
    Status s =
        NewView()->ScanCollection(Path(collection), range, direction, [&](StoredDocument&& stored) {
          ids.push_back(stored.path.id());
          return true;
        });
    EXPECT_TRUE(s.ok()) << s.ToString();
    return ids;
  }

  std::vector<std::string> IndexIds(std::string_view collection, std::string_view field,
                                    IndexKind kind, const KeyRange& range,
                                    ScanDirection direction = ScanDirection::kForward) {
    std::vector<std::string> ids;
    // The index key is ignored; only document ids are collected, in the order the scan returns
    // them.
    Status s = NewView()->ScanIndex(Path(collection), field, kind, range, direction,
                                    [&](std::string_view, std::string_view id) {
                                      ids.emplace_back(id);
                                      return true;
                                    });
    EXPECT_TRUE(s.ok()) << s.ToString();
    return ids;
  }

  testing::TempDir dir_;
  std::unique_ptr<Engine> engine_;
};

// The first write indexes plays=3 and the tags element "x"; rewriting songs/a with only plays=4
// must remove both old entries.
TEST_F(SqliteEngineTest, PutGetDeleteKeepIndexInStep) {
  Write({{"songs/a", {{"plays", 3}, {"tags", Array{"x"}}}}});
  EXPECT_EQ(Read("songs/a"), (Map{{"plays", 3}, {"tags", Array{"x"}}}));
  EXPECT_EQ(Read("songs/missing"), std::nullopt);
  EXPECT_EQ(Read("nothing/here"), std::nullopt);
  EXPECT_EQ(IndexIds("songs", "plays", IndexKind::kValue, {}), std::vector<std::string>{"a"});

  Write({{"songs/a", {{"plays", 4}}}});
  EXPECT_EQ(IndexIds("songs", "plays", IndexKind::kValue, {BoundAt(4, true), BoundAt(4, true)}),
            std::vector<std::string>{"a"});
  EXPECT_TRUE(
      IndexIds("songs", "plays", IndexKind::kValue, {BoundAt(3, true), BoundAt(3, true)}).empty());
  EXPECT_TRUE(IndexIds("songs", "tags", IndexKind::kArrayElement, {}).empty());

  auto txn = NewWrite();
  ASSERT_TRUE(DeleteForTest(*txn, Path("songs/a")).ok());
  // Deleting a document that was never stored still succeeds.
  ASSERT_TRUE(txn->Delete(Path("songs/never"), {}).ok());
  ASSERT_TRUE(txn->Commit().ok());
  EXPECT_EQ(Read("songs/a"), std::nullopt);
  EXPECT_TRUE(IndexIds("songs", "plays", IndexKind::kValue, {}).empty());
}

// n=1 is written outside any savepoint. The first savepoint's n=2 and its new collection are
// rolled back, while the second savepoint's write is kept by its release.
TEST_F(SqliteEngineTest, SavepointRollbackUndoesOnlyItsScope) {
  auto txn = NewWrite();
  ASSERT_TRUE(PutFieldsForTest(*txn, Path("s/kept"), {{"n", 1}}).ok());
  ASSERT_TRUE(txn->BeginSavepoint().ok());
  ASSERT_TRUE(PutFieldsForTest(*txn, Path("s/kept"), {{"n", 2}}).ok());
  ASSERT_TRUE(PutFieldsForTest(*txn, Path("fresh/undone"), {{"n", 3}}).ok());
  ASSERT_TRUE(txn->RollbackToSavepoint().ok());
  ASSERT_TRUE(txn->BeginSavepoint().ok());
  ASSERT_TRUE(PutFieldsForTest(*txn, Path("other/released"), {{"n", 4}}).ok());
  ASSERT_TRUE(txn->ReleaseSavepoint().ok());
  // After both savepoints have ended, no savepoint is open, so another release fails.
  EXPECT_EQ(txn->ReleaseSavepoint().code(), Code::kFailedPrecondition);
  EXPECT_EQ(Read(*txn, "s/kept"), (Map{{"n", 1}}));  // the transaction reads its own writes
  ASSERT_TRUE(txn->Commit().ok());
  // A committed transaction refuses any further work.
  EXPECT_EQ(txn->Put({}, {}, {}).code(), Code::kFailedPrecondition);

  EXPECT_EQ(Read("s/kept"), (Map{{"n", 1}}));
  EXPECT_EQ(Read("fresh/undone"), std::nullopt);
  EXPECT_EQ(Read("other/released"), (Map{{"n", 4}}));
  // The rolled-back n=2 must be gone from the index as well as from the document.
  EXPECT_EQ(IndexIds("s", "n", IndexKind::kValue, {BoundAt(2, true), BoundAt(2, true)}),
            std::vector<std::string>{});
}

TEST_F(SqliteEngineTest, CommittedWritesSurviveReopenAndUncommittedDoNot) {
  Write({{"songs/a", {{"title", "kept"}}}}, 7);
  {
    auto txn = NewWrite();
    ASSERT_TRUE(PutFieldsForTest(*txn, Path("songs/b"), {{"title", "dropped"}}).ok());
    ASSERT_TRUE(PutFieldsForTest(*txn, Path("lost/x"), {{"title", "dropped"}}).ok());
    ASSERT_TRUE(txn->SetLastVersion(8).ok());
  }  // destroyed without Commit
  // The next new collection may get the id that "lost" had; no stale id may survive.
  Write({{"other/c", {{"title", "c"}}}}, 9);
  // Even if "other" reused lost's id, scanning "lost" must find no rows.
  EXPECT_TRUE(ScanIds("lost").empty());
  EXPECT_EQ(ScanIds("other"), std::vector<std::string>{"c"});

  Reopen();
  EXPECT_EQ(Read("songs/a"), (Map{{"title", "kept"}}));
  EXPECT_EQ(Read("songs/b"), std::nullopt);
  EXPECT_EQ(Read("lost/x"), std::nullopt);
  EXPECT_EQ(Read("other/c"), (Map{{"title", "c"}}));
  // Version 8 was set only in the abandoned transaction, so the last version is 9.
  EXPECT_EQ(*NewView()->LastVersion(), 9);
}

// The view is opened between the two commits, so it must keep showing version 1 after the second
// commit.
TEST_F(SqliteEngineTest, ReadViewIsASnapshotFromBeginRead) {
  Write({{"songs/a", {{"n", 1}}}}, 1);
  auto view = NewView();
  Write({{"songs/a", {{"n", 2}}}, {"songs/b", {{"n", 2}}}}, 2);
  EXPECT_EQ(Read(*view, "songs/a"), (Map{{"n", 1}}));
  EXPECT_EQ(Read(*view, "songs/b"), std::nullopt);
  EXPECT_EQ(*view->LastVersion(), 1);
  EXPECT_EQ(Read("songs/a"), (Map{{"n", 2}}));
  EXPECT_EQ(*NewView()->LastVersion(), 2);
}

TEST_F(SqliteEngineTest, CollectionScanFollowsUtf8ByteOrderAndBounds) {
  // Ids are ordered by raw bytes: uppercase before lowercase, "~" is the largest ASCII here, and
  // the two multi-byte ids start with bytes 0xC3 and 0xF0, above any ASCII byte.
  const std::vector<std::string> ids = {"b", "a", "B", "\xC3\xA9", "\xF0\x9F\x94\xA5", "a0", "~"};
  std::vector<std::pair<std::string, Map>> documents;
  for (const std::string& id : ids) documents.push_back({"c/" + id, {{"id", id}}});
  Write(documents);
  const std::vector<std::string> ascending = {
      "B", "a", "a0", "b", "~", "\xC3\xA9", "\xF0\x9F\x94\xA5"};
  EXPECT_EQ(ScanIds("c"), ascending);
  EXPECT_EQ(ScanIds("c", {}, ScanDirection::kBackward),
            std::vector<std::string>(ascending.rbegin(), ascending.rend()));
  // The lower bound "a" is excluded and the upper bound "~" is included.
  EXPECT_EQ(ScanIds("c", {KeyBound{"a", false}, KeyBound{"~", true}}),
            (std::vector<std::string>{"a0", "b", "~"}));
  // The range ["a", "b") is walked backward.
  EXPECT_EQ(ScanIds("c", {KeyBound{"a", true}, KeyBound{"b", false}}, ScanDirection::kBackward),
            (std::vector<std::string>{"a0", "a"}));
}

TEST_F(SqliteEngineTest, SubcollectionsAreIndependentOfTheirParents) {
  // Storing documents under users/u1/songs creates no document at users/u1 and no row in the
  // "users" collection.
  Write({{"users/u1/songs/s1", {{"n", 1}}}, {"users/u2/songs/s2", {{"n", 2}}}});
  EXPECT_EQ(Read("users/u1"), std::nullopt);
  EXPECT_TRUE(ScanIds("users").empty());
  EXPECT_EQ(ScanIds("users/u1/songs"), std::vector<std::string>{"s1"});
  EXPECT_EQ(IndexIds("users/u2/songs", "n", IndexKind::kValue, {}), std::vector<std::string>{"s2"});

  Write({{"users/u1", {{"name", "one"}}}});
  auto txn = NewWrite();
  // Deleting the parent document leaves its subcollection's documents in place.
  ASSERT_TRUE(DeleteForTest(*txn, Path("users/u1")).ok());
  ASSERT_TRUE(txn->Commit().ok());
  EXPECT_EQ(ScanIds("users/u1/songs"), std::vector<std::string>{"s1"});
}

TEST_F(SqliteEngineTest, IndexScanOrdersByKeyThenIdAndStopsEarly) {
  Write({{"c/d", {{"n", 2}}}, {"c/a", {{"n", 2.0}}}, {"c/c", {{"n", 1}}}, {"c/b", {{"n", "x"}}}});
  const KeyRange numbers = TypeClassRange(TypeOrder::kNumber);
  // c (1) comes first. a (2.0) and d (2) follow, a before d going forward and reversed going
  // backward, as sorting by key and then doc_id in the same direction gives. The string in b lies
  // outside the number range.
  EXPECT_EQ(IndexIds("c", "n", IndexKind::kValue, numbers),
            (std::vector<std::string>{"c", "a", "d"}));
  EXPECT_EQ(IndexIds("c", "n", IndexKind::kValue, numbers, ScanDirection::kBackward),
            (std::vector<std::string>{"d", "a", "c"}));
  // The exclusive lower bound at 1 drops c, and with no upper bound the string in b comes after
  // the numbers.
  EXPECT_EQ(IndexIds("c", "n", IndexKind::kValue, {BoundAt(1, false), std::nullopt}),
            (std::vector<std::string>{"a", "d", "b"}));

  int visited = 0;
  // The visitor returns false on its second call, so only two of the four index rows are visited.
  ASSERT_TRUE(NewView()
                  ->ScanIndex(Path("c"), "n", IndexKind::kValue, {}, ScanDirection::kForward,
                              [&](std::string_view, std::string_view) { return ++visited < 2; })
                  .ok());
  EXPECT_EQ(visited, 2);
}

TEST_F(SqliteEngineTest, OnlyOneWriteTransactionAtATime) {
  auto first = engine_->BeginWrite();
  ASSERT_TRUE(first.ok());
  // The first transaction is still open, so a second BeginWrite is refused.
  EXPECT_EQ(engine_->BeginWrite().status().code(), Code::kFailedPrecondition);
  // Destroying the first transaction without committing frees the writer for the next BeginWrite.
  first->reset();
  EXPECT_TRUE(engine_->BeginWrite().ok());
}

TEST_F(SqliteEngineTest, ConcurrentReadersSeeWholeCommits) {
  Write({{"c/a", {{"n", 0}}}, {"c/b", {{"n", 0}}}}, 0);
  std::atomic<bool> torn = false;
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    // Three threads open 200 views each, while the main thread commits 50 transactions that set a
    // and b to the same value.
    readers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        auto view = NewView();
        // Both reads go through one view, so differing values would mean a commit was seen only in
        // part.
        if (Read(*view, "c/a") != Read(*view, "c/b")) torn = true;
      }
    });
  }
  for (int v = 1; v <= 50; ++v) Write({{"c/a", {{"n", v}}}, {"c/b", {{"n", v}}}}, v);
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(torn);
}

TEST(SqliteEngineOpen, RefusesAFileThatIsNotAStore) {
  testing::TempDir dir;
  // 4096 bytes of 'x' is not a SQLite database; the failure must be a failed precondition whose
  // message names the file.
  std::ofstream(dir.path() / "lyravine.db") << std::string(4096, 'x');
  auto opened = OpenSqliteEngine(dir.path());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.status().code(), Code::kFailedPrecondition);
  EXPECT_NE(opened.status().message().find("lyravine.db"), std::string::npos)
      << opened.status().message();
}

TEST(SqliteEngineOpen, RefusesADirectoryThatCannotBeMade) {
  testing::TempDir dir;
  // A regular file sits where a directory is needed, so creating the data directory fails.
  std::ofstream(dir.path() / "file") << "not a directory";
  auto opened = OpenSqliteEngine(dir.path() / "file" / "data");
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.status().message().find("data directory"), std::string::npos)
      << opened.status().message();
}

TEST(SqliteEngineOpen, RefusesAnUnwritableDirectory) {
  // Root ignores permission bits, so the directory would stay writable.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  testing::TempDir dir;
  // With read and execute only, no database file can be created in the directory.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto opened = OpenSqliteEngine(dir.path());
  // Permissions are restored before the assertions, so the temporary directory can be removed even
  // if an ASSERT returns early.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.status().message().find("lyravine.db"), std::string::npos)
      << opened.status().message();
}

}  // namespace
}  // namespace lyravine::store
