/*
 * Tests the document database end to end through a fixture that opens a fresh database in a
 * temporary directory, driven by a manual clock that starts at kStartMicros. The helpers wrap
 * Commit, Get and RunQuery. Each turns an error into a non-fatal test failure and returns an empty
 * value, so the test goes on and its later checks fail instead of crashing. The tests cover
 * version and time stamping, the order of writes inside one commit, all-or-nothing commits, error
 * codes, index upkeep, snapshot reads, concurrency through CommitAsync and optimistic retries,
 * reopening from disk, commit observers and shutdown.
 */
#include "docs/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/limits.h"
#include "core/value_codec.h"
#include "docs/test_writes.h"
#include "temp_dir.h"

namespace lyravine::docs {
namespace {

using Kind = FieldTransform::Kind;

// The first commit's time must equal this value, since the manual clock does not advance by
// itself.
constexpr int64_t kStartMicros = 1765764576000000;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  // Opens or reopens over the same directory and clock. ASSERT_TRUE inside this void helper
  // returns only from the helper, so on failure db_ is left as it was and the calling test goes
  // on.
  void Open() {
    auto opened = Database::Open({.data_dir = dir_.path(), .clock = &clock_});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    db_ = std::move(opened).value();
  }

  // Returns a default CommitResult on error, so checks on its version or time fail rather than
  // reading a missing value.
  CommitResult MustCommit(std::vector<Write> writes) {
    auto result = db_->Commit(std::move(writes));
    EXPECT_TRUE(result.ok()) << result.status().ToString();
    return result.ok() ? *result : CommitResult{};
  }

  // Gives nullopt both for an absent document and for a failed read; only the failed read adds a
  // test failure.
  std::optional<Document> MustGet(const std::string& path) {
    auto read = db_->Get(PathForTest(path));
    EXPECT_TRUE(read.ok()) << read.status().ToString();
    return read.ok() ? read->document : std::nullopt;
  }

  // Ids come back in the order RunQuery returns the documents, so comparisons also check that
  // order.
  std::vector<std::string> QueryIds(const query::Query& query) {
    auto documents = db_->RunQuery(query);
    EXPECT_TRUE(documents.ok()) << documents.status().ToString();
    std::vector<std::string> ids;
    if (documents.ok()) {
      for (const Document& document : *documents) ids.push_back(document.path.id());
    }
    return ids;
  }

  // Members are destroyed in reverse order: db_ first, then clock_, then dir_, so the database
  // closes before its clock and directory go away.
  testing::TempDir dir_;
  ManualClock clock_{kStartMicros};
  std::unique_ptr<Database> db_;
};

// The first commit of a fresh database gets version 1 and exactly the clock's time.
TEST_F(DatabaseTest, CommitStampsVersionsAndTimes) {
  const CommitResult first = MustCommit({SetForTest("songs/a", {{"title", "A"}})});
  EXPECT_EQ(first.version, 1);
  EXPECT_EQ(first.commit_time.micros, kStartMicros);
  // The clock stands still, yet every commit gets a later time than the one before.
  const CommitResult second = MustCommit({UpdateForTest("songs/a", {{"title", "B"}})});
  EXPECT_EQ(second.version, 2);
  EXPECT_GT(second.commit_time, first.commit_time);

  const std::optional<Document> a = MustGet("songs/a");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->version, 2);
  EXPECT_EQ(a->create_time, first.commit_time);
  EXPECT_EQ(a->update_time, second.commit_time);
  EXPECT_EQ(a->fields_json, EncodeFields({{"title", "B"}}));
}

// Covers a top-level field and a field nested inside map m. Each takes the time of the commit that
// applied it, not a time read separately.
TEST_F(DatabaseTest, ServerTimestampIsTheCommitTimeForEveryTransform) {
  const CommitResult first = MustCommit({
      WithTransformForTest(SetForTest("songs/a", {}), "at", Kind::kServerTimestamp),
      WithTransformForTest(SetForTest("songs/b", {{"m", Map{}}}), "m.at", Kind::kServerTimestamp),
  });
  const CommitResult second = MustCommit(
      {WithTransformForTest(UpdateForTest("songs/a", {}), "at", Kind::kServerTimestamp)});
  EXPECT_EQ(MustGet("songs/b")->fields.at("m").map().at("at").timestamp(), first.commit_time);
  EXPECT_EQ(MustGet("songs/a")->fields.at("at").timestamp(), second.commit_time);
  EXPECT_GT(second.commit_time, first.commit_time);
}

// Within one commit, plays goes 1, then 1 + 2 = 3, then tags is added, and every write sees the
// result of the one before it.
TEST_F(DatabaseTest, WritesToOneDocumentApplyInOrder) {
  const CommitResult result = MustCommit({
      SetForTest("songs/a", {{"plays", 1}}, {.exists = false}),
      WithTransformForTest(UpdateForTest("songs/a", {{"title", "A"}}), "plays", Kind::kIncrement,
                           2),
      // The document written above already carries this commit's version.
      WithTransformForTest(UpdateForTest("songs/a", {}, {.version = 1}), "tags", Kind::kArrayUnion,
                           Array{"x"}),
  });
  EXPECT_EQ(MustGet("songs/a")->fields_json,
            EncodeFields({{"plays", 3}, {"title", "A"}, {"tags", Array{"x"}}}));
  EXPECT_EQ(result.version, 1);
}

// The delete's version precondition of 99 fails. That aborts the whole commit, although its first
// two writes alone would succeed.
TEST_F(DatabaseTest, FailingWriteLeavesNothingOfItsCommit) {
  MustCommit({SetForTest("songs/keep", {{"n", 1}})});
  auto failed = db_->Commit({
      SetForTest("songs/new", {{"n", 1}}),
      UpdateForTest("songs/keep", {{"n", 2}}),
      DeleteForTest("songs/keep", {.version = 99}),
  });
  EXPECT_EQ(failed.status().code(), Code::kAborted);
  EXPECT_FALSE(MustGet("songs/new").has_value());
  EXPECT_EQ(MustGet("songs/keep")->fields_json, EncodeFields({{"n", 1}}));
  // A failed commit does not use up a version.
  EXPECT_EQ(MustCommit({SetForTest("songs/x", {})}).version, 2);
}

// Each case is committed alone against songs/a at version 1. The checks at the end show that none
// of them changed anything.
TEST_F(DatabaseTest, CommitErrorsTable) {
  MustCommit({SetForTest("songs/a", {{"n", 1}})});
  // One write more than a commit may hold.
  std::vector<Write> too_many(limits::kMaxWritesPerCommit + 1, SetForTest("songs/b", {}));
  // A value exactly at the document byte limit; with its field name the document is over it, so
  // the expected code is resource-exhausted.
  const std::string big(limits::kMaxDocumentBytes, 'x');
  const std::vector<std::pair<std::vector<Write>, Code>> cases = {
      {{UpdateForTest("songs/missing", {{"n", 1}})}, Code::kNotFound},
      {{SetForTest("songs/b", {}, {.exists = true})}, Code::kNotFound},
      {{SetForTest("songs/a", {}, {.exists = false})}, Code::kAlreadyExists},
      {{UpdateForTest("songs/a", {{"n", 2}}, {.version = 7})}, Code::kAborted},
      {{SetForTest("songs/b", {{"big", big}})}, Code::kResourceExhausted},
      {{SetForTest("songs", {})}, Code::kInvalidArgument},
      {too_many, Code::kInvalidArgument},
  };
  for (const auto& [writes, code] : cases) {
    auto result = db_->Commit(writes);
    EXPECT_EQ(result.status().code(), code) << result.status().ToString();
  }
  EXPECT_FALSE(MustGet("songs/b").has_value());
  EXPECT_EQ(MustGet("songs/a")->version, 1);
}

// After these commits a is rock, b is pop, c is deleted, and d is created and deleted in the same
// commit. The rock query must therefore find only a, and the pop query only b.
TEST_F(DatabaseTest, IndexFollowsChangedAndDeletedFields) {
  MustCommit({SetForTest("songs/a", {{"genre", "pop"}}), SetForTest("songs/b", {{"genre", "pop"}}),
              SetForTest("songs/c", {{"genre", "rock"}})});
  MustCommit({UpdateForTest("songs/a", {{"genre", "rock"}}), DeleteForTest("songs/c")});
  MustCommit({SetForTest("songs/d", {{"genre", "rock"}}), DeleteForTest("songs/d")});
  query::Query rock{.collection = PathForTest("songs")};
  rock.filters.push_back({FieldForTest("genre"), query::Operator::kEqual, "rock"});
  EXPECT_EQ(QueryIds(rock), std::vector<std::string>{"a"});
  // Copies the whole query and changes only the filter's value.
  query::Query pop = rock;
  pop.filters[0].value = "pop";
  EXPECT_EQ(QueryIds(pop), std::vector<std::string>{"b"});
  auto count = db_->Count(pop);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 1);
}

// Results follow the requested order, not the path order, and a missing document reads as no
// document with version 0.
TEST_F(DatabaseTest, GetAllReadsOneSnapshotInTheOrderAsked) {
  MustCommit({SetForTest("songs/a", {{"n", 1}}), SetForTest("songs/b", {{"n", 2}})});
  auto reads =
      db_->GetAll({PathForTest("songs/b"), PathForTest("songs/none"), PathForTest("songs/a")});
  ASSERT_TRUE(reads.ok()) << reads.status().ToString();
  ASSERT_EQ(reads->size(), 3u);
  EXPECT_EQ((*reads)[0].path.id(), "b");
  EXPECT_EQ((*reads)[0].version, 1);
  EXPECT_FALSE((*reads)[1].document.has_value());
  EXPECT_EQ((*reads)[1].version, 0);
  EXPECT_EQ((*reads)[2].document->fields_json, EncodeFields({{"n", 1}}));
  // Get needs a document path and List needs a collection path; each is refused with the other
  // kind.
  EXPECT_EQ(db_->Get(PathForTest("songs")).status().code(), Code::kInvalidArgument);
  EXPECT_EQ(db_->List(PathForTest("songs/a")).status().code(), Code::kInvalidArgument);
}

// Of 60 commits, the 20 with i divisible by 3 fail with already-exists. The other 40 must get
// versions 2 through 41 in submission order, and no failure may disturb its neighbours.
TEST_F(DatabaseTest, ConcurrentCommitsFailAlone) {
  MustCommit({SetForTest("taken/x", {})});
  constexpr int kCommits = 60;
  std::mutex mutex;
  std::condition_variable answered_cv;
  std::vector<std::optional<Result<CommitResult>>> answers(kCommits);
  int answered = 0;
  for (int i = 0; i < kCommits; ++i) {
    // Every third commit trips over an existing document after writing its own one.
    std::vector<Write> writes = {SetForTest("songs/s" + std::to_string(i), {{"i", i}})};
    if (i % 3 == 0) writes.push_back(SetForTest("taken/x", {}, {.exists = false}));
    // The callback captures by reference, so every shared variable it touches is changed only
    // under mutex.
    db_->CommitAsync(std::move(writes), [&, i](Result<CommitResult> result) {
      std::lock_guard lock(mutex);
      answers[i] = std::move(result);
      ++answered;
      answered_cv.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  // The predicate guards against spurious wakeups. The 30-second limit turns a lost callback into
  // a failure instead of a hang.
  ASSERT_TRUE(
      answered_cv.wait_for(lock, std::chrono::seconds(30), [&] { return answered == kCommits; }));
  std::vector<int64_t> versions;
  for (int i = 0; i < kCommits; ++i) {
    const bool should_fail = i % 3 == 0;
    EXPECT_EQ(answers[i]->ok(), !should_fail) << i;
    EXPECT_EQ(MustGet("songs/s" + std::to_string(i)).has_value(), !should_fail) << i;
    if (answers[i]->ok()) versions.push_back((**answers[i]).version);
    if (should_fail) {
      EXPECT_EQ(answers[i]->status().code(), Code::kAlreadyExists);
    }
  }
  // Successful commits take the versions after the first commit, one each, in queue order.
  std::vector<int64_t> expected(versions.size());
  // E.g. with 40 successes, expected is 2, 3, ..., 41.
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int64_t>(i) + 2;
  EXPECT_EQ(versions, expected);
}

// Each thread reads the counter and its version, then commits count + 1 on condition that the
// version is unchanged. An abort means another thread got in first, so the thread reads again. Any
// other error, or 10000 aborts, counts as a failure. With no lost updates the counter ends at 50.
TEST_F(DatabaseTest, OptimisticTransactionsCountEveryIncrement) {
  MustCommit({SetForTest("counters/c", {{"count", 0}})});
  constexpr int kThreads = 50;
  constexpr int kMaxAttempts = 10000;
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        auto reads = db_->GetAll({PathForTest("counters/c")});
        if (!reads.ok()) break;
        const DocumentRead& read = reads->front();
        const int64_t count = read.document->fields.at("count").integer();
        auto result = db_->Commit(
            {UpdateForTest("counters/c", {{"count", count + 1}}, {.version = read.version})});
        if (result.ok()) return;
        if (result.status().code() != Code::kAborted) break;
      }
      ++failures;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(MustGet("counters/c")->fields.at("count").integer(), kThreads);
}

TEST_F(DatabaseTest, ReopenKeepsDocumentsAndVersions) {
  MustCommit({SetForTest("songs/a", {{"n", 1}})});
  MustCommit({SetForTest("songs/b", {{"n", 2}})});
  // The old instance is destroyed before a new one opens the same directory.
  db_.reset();
  Open();
  // Versions survive the reopen: b kept version 2, and the next commit continues at 3.
  EXPECT_EQ(MustGet("songs/b")->version, 2);
  EXPECT_EQ(MustCommit({SetForTest("songs/c", {})}).version, 3);
}

TEST_F(DatabaseTest, AnObserverMayAddAnotherObserver) {
  std::vector<int64_t> first;
  std::vector<int64_t> added;
  db_->AddCommitObserver([&](const std::shared_ptr<const CommittedChanges>& commit) {
    first.push_back(commit->version);
    // Observers used to be called under the lock that adding one takes, so this never returned.
    if (first.size() == 1) {
      db_->AddCommitObserver([&](const std::shared_ptr<const CommittedChanges>& later) {
        added.push_back(later->version);
      });
    }
  });
  MustCommit({SetForTest("songs/a", {})});
  MustCommit({SetForTest("songs/b", {})});
  EXPECT_EQ(first, (std::vector<int64_t>{1, 2}));
  // An observer added during a commit's calls hears the commits after it.
  EXPECT_EQ(added, (std::vector<int64_t>{2}));
}

// Shutdown races with a thread still submitting 200 commits. Every commit must be answered ok or
// unavailable, and the accepted ones must be exactly those found on disk afterwards.
TEST_F(DatabaseTest, ShutdownAnswersEveryCommit) {
  constexpr int kCommits = 200;
  std::atomic<int> ok = 0;
  std::atomic<int> unavailable = 0;
  std::atomic<int> other = 0;
  std::thread submitter([&] {
    for (int i = 0; i < kCommits; ++i) {
      db_->CommitAsync({SetForTest("songs/s" + std::to_string(i), {{"i", i}})},
                       [&](const Result<CommitResult>& result) {
                         if (result.ok()) {
                           ++ok;
                         } else if (result.status().code() == Code::kUnavailable) {
                           ++unavailable;
                         } else {
                           ++other;
                         }
                       });
    }
  });
  // Called while submissions are in flight, so some commits land before it and some after.
  db_->Shutdown();
  submitter.join();
  EXPECT_EQ(ok + unavailable, kCommits);
  EXPECT_EQ(other, 0);
  // After Shutdown every call answers unavailable, without waiting for anything.
  EXPECT_EQ(db_->Commit({SetForTest("songs/late", {})}).status().code(), Code::kUnavailable);
  EXPECT_EQ(db_->Get(PathForTest("songs/s0")).status().code(), Code::kUnavailable);
  EXPECT_EQ(db_->Listen({.document = PathForTest("songs/s0")}, [](auto) {}).status().code(),
            Code::kUnavailable);
  // Copied before the reopen, which is then checked against what was actually stored.
  const int accepted = ok;
  db_.reset();
  Open();
  // Every commit answered ok was stored, and none of the refused ones.
  auto stored = db_->List(PathForTest("songs"));
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(static_cast<int>(stored->size()), accepted);
}

}  // namespace
}  // namespace lyravine::docs
