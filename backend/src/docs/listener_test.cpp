/*
 * Tests open a real database in a temporary directory, listen to document and query targets,
 * commit writes and compare every snapshot a listener receives with a fresh run of the same query.
 * Recorder stores each listener's snapshots under a mutex and lets the test wait for arrivals with
 * a bounded timeout. ExpectChangesLead checks that a snapshot's change list turns the previous
 * result into the new one. A synchronous commit is answered only after its snapshots are
 * delivered, so the tests count snapshots right after Commit returns without waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "docs/database.h"
#include "docs/test_writes.h"
#include "temp_dir.h"

namespace lyravine::docs {
namespace {

using IdVersions = std::vector<std::pair<std::string, int64_t>>;

// Reduces documents to (id, version) pairs in result order, so comparing two of these checks
// membership, order and versions, but not field contents.
IdVersions IdsOf(const std::vector<Document>& documents) {
  IdVersions ids;
  for (const Document& document : documents) ids.emplace_back(document.path.id(), document.version);
  return ids;
}

// Collects the snapshots of one listener.
class Recorder {
 public:
  // The callback captures `this`, so the Recorder must stay alive for as long as callbacks can
  // arrive; each snapshot is appended under the mutex and every waiter is woken.
  SnapshotCallback Callback() {
    return [this](std::shared_ptr<const Snapshot> snapshot) {
      std::lock_guard lock(mutex_);
      snapshots_.push_back(std::move(snapshot));
      arrived_.notify_all();
    };
  }

  // Waits (bounded) until `count` snapshots have arrived.
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // With a predicate, wait_for returns false once 10 seconds pass with fewer than `count`
    // snapshots, so a missing snapshot fails the test instead of hanging it.
    return arrived_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return snapshots_.size() >= count; });
  }

  std::vector<std::shared_ptr<const Snapshot>> All() {
    // Returns a copy taken under the lock, so callers can iterate while the listener thread keeps
    // appending.
    std::lock_guard lock(mutex_);
    return snapshots_;
  }
  std::size_t Count() { return All().size(); }
  // Only valid once at least one snapshot has arrived; MustListen waits for the first one before
  // returning.
  std::shared_ptr<const Snapshot> Last() { return All().back(); }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::shared_ptr<const Snapshot>> snapshots_;
};

// Checks that `changes` lead from `before` to `after`: indexes point at the right documents and
// every difference is reported.
void ExpectChangesLead(const std::vector<Document>& before, const std::vector<Document>& after,
                       const std::vector<DocumentChange>& changes) {
  // An id only in `after` is expected as added, one in both with a different version as modified,
  // and one only in `before` as removed; a document that only moved keeps its version and needs no
  // entry. Example: before a(v1), b(v2) and after b(v3), c(v4) expect removed {a}, modified {b},
  // added {c}.
  std::set<std::string> expected_removed, expected_added, expected_modified;
  std::map<std::string, int64_t> before_versions;
  for (const Document& d : before) before_versions[d.path.id()] = d.version;
  std::set<std::string> after_ids;
  for (const Document& d : after) {
    after_ids.insert(d.path.id());
    auto it = before_versions.find(d.path.id());
    if (it == before_versions.end()) {
      expected_added.insert(d.path.id());
    } else if (it->second != d.version) {
      expected_modified.insert(d.path.id());
    }
  }
  for (const Document& d : before) {
    if (!after_ids.contains(d.path.id())) expected_removed.insert(d.path.id());
  }
  std::set<std::string> removed, added, modified;
  for (const DocumentChange& change : changes) {
    const std::string id = change.path.id();
    // Every change except an added one must carry an old_index into `before` naming the same id,
    // and every change except a removed one a new_index into `after`; a failed ASSERT returns from
    // this helper only.
    if (change.type != DocumentChange::Type::kAdded) {
      ASSERT_GE(change.old_index, 0);
      ASSERT_LT(change.old_index, static_cast<int>(before.size()));
      EXPECT_EQ(before[change.old_index].path.id(), id);
    }
    if (change.type != DocumentChange::Type::kRemoved) {
      ASSERT_GE(change.new_index, 0);
      ASSERT_LT(change.new_index, static_cast<int>(after.size()));
      EXPECT_EQ(after[change.new_index].path.id(), id);
    }
    if (change.type == DocumentChange::Type::kAdded) added.insert(id);
    if (change.type == DocumentChange::Type::kRemoved) removed.insert(id);
    if (change.type == DocumentChange::Type::kModified) modified.insert(id);
  }
  // Compared as sets, so the order of the change entries does not matter, while a missing or extra
  // kind of change does.
  EXPECT_EQ(removed, expected_removed);
  EXPECT_EQ(added, expected_added);
  EXPECT_EQ(modified, expected_modified);
}

query::Query SongsQuery(std::vector<query::Filter> filters, std::vector<query::OrderBy> order,
                        std::optional<int64_t> limit, bool limit_to_last = false) {
  query::Query query{.collection = PathForTest("songs"),
                     .filters = std::move(filters),
                     .order_by = std::move(order),
                     .limit = limit};
  query.limit_to_last = limit_to_last;
  return query;
}

query::OrderBy ByPlays(query::Direction direction = query::Direction::kAscending) {
  return {FieldForTest("plays"), direction};
}

class ListenerTest : public ::testing::Test {
 protected:
  // Each test gets its own empty database, so no documents or versions carry over between tests.
  void SetUp() override {
    auto opened = Database::Open({.data_dir = dir_.path()});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    db_ = std::move(opened).value();
  }

  // Waits for the first snapshot, so later commits are checked against a listener that is already
  // attached; when Listen fails, the failure is recorded and 0 is returned.
  ListenId MustListen(const ListenTarget& target, Recorder& recorder) {
    auto id = db_->Listen(target, recorder.Callback());
    EXPECT_TRUE(id.ok()) << id.status().ToString();
    EXPECT_TRUE(recorder.WaitFor(1));
    return id.ok() ? *id : 0;
  }

  // Runs the query straight against storage as the reference result; on error it records a failure
  // and returns an empty list.
  IdVersions Fresh(const query::Query& query) {
    auto documents = db_->RunQuery(query);
    EXPECT_TRUE(documents.ok()) << documents.status().ToString();
    return documents.ok() ? IdsOf(*documents) : IdVersions{};
  }

  testing::TempDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(ListenerTest, LimitedWindowFollowsInsertsUpdatesAndDeletes) {
  ASSERT_TRUE(
      db_->Commit({SetForTest("songs/a", {{"plays", 1}}), SetForTest("songs/b", {{"plays", 2}}),
                   SetForTest("songs/c", {{"plays", 3}}), SetForTest("songs/d", {{"plays", 4}})})
          .ok());
  // With plays 1 to 4 the first window, by plays descending, is d, c, b, and a sits just below it.
  const query::Query top = SongsQuery({}, {ByPlays(query::Direction::kDescending)}, 3);
  Recorder recorder;
  MustListen({.query = top}, recorder);
  const std::shared_ptr<const Snapshot> first = recorder.Last();
  EXPECT_EQ(IdsOf(first->documents), Fresh(top));
  ASSERT_EQ(first->changes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first->changes[i].type, DocumentChange::Type::kAdded);
    EXPECT_EQ(first->changes[i].new_index, i);
  }

  struct Step {
    std::string name;
    std::vector<Write> writes;
    bool changes_result;
  };
  // Trace of the window: e(9) gives e, d, c; f(0) and a(-1) stay below it; a(8) gives e, a, d;
  // e(0) gives a, d, c; deleting a leaves two documents, so b is read back from storage: d, c, b;
  // the failed commit, the other collection and g without plays change nothing; b(10) gives b, d,
  // c; rewriting b with the same values still changes its version; the final deletes leave only g,
  // which has no plays, so the result is empty.
  const std::vector<Step> steps = {
      {"insert at the top", {SetForTest("songs/e", {{"plays", 9}})}, true},
      {"insert below the window", {SetForTest("songs/f", {{"plays", 0}})}, false},
      {"update outside the window", {UpdateForTest("songs/a", {{"plays", -1}})}, false},
      {"update moves into the window", {UpdateForTest("songs/a", {{"plays", 8}})}, true},
      {"update moves out of the window", {UpdateForTest("songs/e", {{"plays", 0}})}, true},
      {"delete inside refills from storage", {DeleteForTest("songs/a")}, true},
      {"failed commit", {UpdateForTest("songs/d", {{"plays", 100}}, {.version = 999})}, false},
      {"other collection", {SetForTest("albums/x", {{"plays", 100}})}, false},
      {"document without the order field", {SetForTest("songs/g", {{"title", "G"}})}, false},
      {"reorder inside the window", {UpdateForTest("songs/b", {{"plays", 10}})}, true},
      {"same values, new version", {UpdateForTest("songs/b", {{"plays", 10}})}, true},
      {"delete everything",
       {DeleteForTest("songs/b"), DeleteForTest("songs/c"), DeleteForTest("songs/d"),
        DeleteForTest("songs/e"), DeleteForTest("songs/f")},
       true},
  };
  // Advanced only on steps that change the result, so each snapshot's changes are checked against
  // the snapshot before it.
  std::vector<Document> previous = first->documents;
  for (const Step& step : steps) {
    const std::size_t before = recorder.Count();
    // The result may be an error; it is only checked on steps expected to make a snapshot.
    auto result = db_->Commit(step.writes);
    // Snapshots of a commit arrive before its answer.
    ASSERT_EQ(recorder.Count(), before + (step.changes_result ? 1 : 0)) << step.name;
    if (!step.changes_result) continue;
    const std::shared_ptr<const Snapshot> snapshot = recorder.Last();
    ASSERT_TRUE(result.ok()) << step.name;
    // No other commit runs in between, so even the step that reads storage again carries exactly
    // this commit's version and commit time.
    EXPECT_EQ(snapshot->version, result->version) << step.name;
    EXPECT_EQ(snapshot->read_time, result->commit_time) << step.name;
    EXPECT_EQ(IdsOf(snapshot->documents), Fresh(top)) << step.name;
    ExpectChangesLead(previous, snapshot->documents, snapshot->changes);
    previous = snapshot->documents;
  }
  EXPECT_TRUE(recorder.Last()->documents.empty());
}

TEST_F(ListenerTest, RandomCommitsKeepEveryQueryEqualToAFreshRun) {
  using query::Operator;
  // The queries cover ascending and descending limits, limit-to-last, a filtered limit, an
  // unlimited filter, limits without ordering, a limit of 0, and an exclusive start cursor at 4
  // plays.
  const std::vector<query::Query> queries = {
      SongsQuery({}, {ByPlays()}, 3),
      SongsQuery({}, {ByPlays(query::Direction::kDescending)}, 3),
      SongsQuery({}, {ByPlays()}, 3, /*limit_to_last=*/true),
      SongsQuery({{FieldForTest("genre"), Operator::kEqual, "pop"}}, {ByPlays()}, 2),
      SongsQuery({{FieldForTest("plays"), Operator::kGreaterOrEqual, 5}}, {}, std::nullopt),
      SongsQuery({}, {}, 4),
      SongsQuery({}, {}, 0),
      [] {
        query::Query q = SongsQuery({}, {ByPlays()}, 4);
        q.start = query::Cursor{{4}, /*inclusive=*/false};
        return q;
      }(),
  };
  // A Recorder holds a mutex and cannot move; the vector is sized once and never resized, so the
  // `this` pointer each callback captures stays valid.
  std::vector<Recorder> recorders(queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) MustListen({.query = queries[i]}, recorders[i]);

  // A fixed seed makes every run draw the same commits, so a failing step number can be
  // reproduced.
  std::mt19937 random(20251215);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 150; ++step) {
    std::vector<Write> writes;
    // Each commit has 1 to 3 writes over 12 song ids: deletes, sets without plays (which leave
    // plays-ordered and plays-filtered results but stay in unordered ones), writes to another
    // collection, and sets with plays 0 to 9 and a genre.
    const int count = 1 + pick(3);
    for (int w = 0; w < count; ++w) {
      const std::string path = "songs/s" + std::to_string(pick(12));
      switch (pick(5)) {
        case 0:
          writes.push_back(DeleteForTest(path));
          break;
        case 1:
          writes.push_back(SetForTest(path, {{"genre", pick(2) == 0 ? "pop" : "rock"}}));
          break;
        case 2:
          writes.push_back(SetForTest("albums/a" + std::to_string(pick(3)), {{"plays", 1}}));
          break;
        default:
          writes.push_back(
              SetForTest(path, {{"plays", pick(10)}, {"genre", pick(2) == 0 ? "pop" : "rock"}}));
      }
    }
    // Some commits fail on their last write, after the others were applied.
    if (pick(8) == 0) writes.push_back(SetForTest("songs/s0", {}, {.version = 12345}));

    // Fresh results taken just before and just after the commit decide the expectation: exactly
    // one snapshot when the result changed by id or version, none otherwise, and in both cases the
    // last snapshot equals the fresh result.
    std::vector<IdVersions> expected_before;
    expected_before.reserve(queries.size());
    for (const query::Query& q : queries) expected_before.push_back(Fresh(q));
    std::vector<std::size_t> counts_before;
    counts_before.reserve(recorders.size());
    for (Recorder& r : recorders) counts_before.push_back(r.Count());
    auto result = db_->Commit(writes);
    for (std::size_t i = 0; i < queries.size(); ++i) {
      const IdVersions expected = Fresh(queries[i]);
      const bool changed = expected != expected_before[i];
      ASSERT_EQ(recorders[i].Count(), counts_before[i] + (changed ? 1 : 0))
          << "query " << i << " step " << step;
      ASSERT_EQ(IdsOf(recorders[i].Last()->documents), expected)
          << "query " << i << " step " << step;
      if (changed) {
        // A changed result requires the commit to have succeeded, so a failed commit must leave
        // every listener without a new snapshot.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(recorders[i].Last()->version, result->version);
      }
    }
  }
  // Across the whole run, each listener's versions must strictly increase and each snapshot's
  // changes must lead from the snapshot before it.
  for (Recorder& recorder : recorders) {
    const auto all = recorder.All();
    for (std::size_t i = 1; i < all.size(); ++i) {
      EXPECT_GT(all[i]->version, all[i - 1]->version);
      ExpectChangesLead(all[i - 1]->documents, all[i]->documents, all[i]->changes);
    }
  }
}

TEST_F(ListenerTest, GroupedCommitsArriveInCommitOrder) {
  const query::Query top = SongsQuery({}, {ByPlays(query::Direction::kDescending)}, 3);
  Recorder recorder;
  MustListen({.query = top}, recorder);
  constexpr int kCommits = 40;
  std::mutex mutex;
  std::condition_variable answered_cv;
  int answered = 0;
  for (int i = 1; i <= kCommits; ++i) {
    // The callbacks capture the local mutex and counter by reference; the wait below keeps them
    // alive until all 40 answers have arrived.
    db_->CommitAsync({SetForTest("songs/s" + std::to_string(i), {{"plays", i}})},
                     [&](const Result<CommitResult>& result) {
                       EXPECT_TRUE(result.ok());
                       std::lock_guard lock(mutex);
                       ++answered;
                       answered_cv.notify_all();
                     });
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        answered_cv.wait_for(lock, std::chrono::seconds(30), [&] { return answered == kCommits; }));
  }
  // Commit i wrote version i with the most plays so far, so every commit changed the top 3.
  const auto all = recorder.All();
  // One initial snapshot of the empty result, then one per commit, in version order even when the
  // writer grouped commits.
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kCommits) + 1);
  for (int v = 1; v <= kCommits; ++v) {
    const Snapshot& snapshot = *all[v];
    EXPECT_EQ(snapshot.version, v);
    std::vector<std::string> expected;
    // The window holds the three newest ids, newest first. Example: v = 2 expects s2, s1; v = 5
    // expects s5, s4, s3.
    for (int k = v; k > v - 3 && k >= 1; --k) expected.push_back("s" + std::to_string(k));
    std::vector<std::string> ids;
    for (const Document& d : snapshot.documents) ids.push_back(d.path.id());
    EXPECT_EQ(ids, expected) << "version " << v;
  }
}

TEST_F(ListenerTest, DocumentListenerSeesCreateUpdateAndDelete) {
  Recorder recorder;
  MustListen({.document = PathForTest("songs/a")}, recorder);
  // songs/a does not exist yet, so the first snapshot carries no document.
  EXPECT_FALSE(recorder.Last()->document.has_value());

  auto created = db_->Commit({SetForTest("songs/a", {{"n", 1}})});
  ASSERT_TRUE(created.ok());
  ASSERT_EQ(recorder.Count(), 2u);
  EXPECT_EQ(recorder.Last()->document->fields.at("n").integer(), 1);
  EXPECT_EQ(recorder.Last()->version, created->version);

  // A write to another document and a verify of songs/a leave songs/a unchanged, so no snapshot is
  // made.
  ASSERT_TRUE(db_->Commit({SetForTest("songs/b", {{"n", 1}})}).ok());
  ASSERT_TRUE(
      db_->Commit({Write{.kind = Write::Kind::kVerify, .path = PathForTest("songs/a")}}).ok());
  EXPECT_EQ(recorder.Count(), 2u);

  ASSERT_TRUE(db_->Commit({UpdateForTest("songs/a", {{"n", 2}})}).ok());
  ASSERT_EQ(recorder.Count(), 3u);
  EXPECT_EQ(recorder.Last()->document->fields.at("n").integer(), 2);

  ASSERT_TRUE(db_->Commit({DeleteForTest("songs/a")}).ok());
  ASSERT_EQ(recorder.Count(), 4u);
  EXPECT_FALSE(recorder.Last()->document.has_value());
  // Deleting a document that is already absent makes no snapshot.
  ASSERT_TRUE(db_->Commit({DeleteForTest("songs/a")}).ok());
  EXPECT_EQ(recorder.Count(), 4u);
}

TEST_F(ListenerTest, ListenersOfOneTargetShareSnapshots) {
  const query::Query all = SongsQuery({}, {}, std::nullopt);
  Recorder first, second;
  MustListen({.query = all}, first);
  MustListen({.query = all}, second);
  ASSERT_TRUE(db_->Commit({SetForTest("songs/a", {})}).ok());
  ASSERT_EQ(first.Count(), 2u);
  ASSERT_EQ(second.Count(), 2u);
  // Both listens share one target, so both receive the same snapshot object, and the pointers
  // compare equal.
  EXPECT_EQ(first.Last(), second.Last());
}

TEST_F(ListenerTest, UnlistenStopsDelivery) {
  Recorder stopped, running;
  const ListenId id = MustListen({.document = PathForTest("songs/a")}, stopped);
  MustListen({.document = PathForTest("songs/a")}, running);
  // Removing one of two listeners on the same target leaves the other receiving snapshots.
  db_->Unlisten(id);
  ASSERT_TRUE(db_->Commit({SetForTest("songs/a", {})}).ok());
  EXPECT_EQ(stopped.Count(), 1u);
  EXPECT_EQ(running.Count(), 2u);
  db_->Unlisten(id);  // twice is harmless
}

TEST_F(ListenerTest, UnlistenFromInsideTheCallback) {
  std::mutex mutex;
  int calls = 0;
  ListenId id = 0;
  auto listened = db_->Listen({.query = SongsQuery({}, {}, std::nullopt)},
                              [&](const std::shared_ptr<const Snapshot>&) {
                                std::lock_guard lock(mutex);
                                // The initial snapshot is call 1 and the first commit's is call 2,
                                // which unlistens from the listener thread; the later two commits
                                // must not call again. `id` is read under the same mutex it is
                                // written under.
                                if (++calls == 2) db_->Unlisten(id);
                              });
  ASSERT_TRUE(listened.ok());
  {
    std::lock_guard lock(mutex);
    id = *listened;
  }
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db_->Commit({SetForTest("songs/a", {{"i", i}})}).ok());
  std::lock_guard lock(mutex);
  EXPECT_EQ(calls, 2);
}

TEST_F(ListenerTest, NoCallbackStartsAfterUnlistenFromAnotherThread) {
  std::atomic<bool> unlistened = false;
  std::atomic<int> late_calls = 0;
  Recorder recorder;
  auto id = db_->Listen({.document = PathForTest("songs/a")}, [&](auto snapshot) {
    // Any call that starts after Unlisten has returned on the test thread counts as late.
    if (unlistened) ++late_calls;
    recorder.Callback()(std::move(snapshot));
  });
  ASSERT_TRUE(id.ok());
  ASSERT_TRUE(recorder.WaitFor(1));
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    for (int i = 0; i < 500 && !stop; ++i) {
      db_->CommitAsync({SetForTest("songs/a", {{"i", i}})}, [](auto) {});
    }
  });
  // Waiting for three snapshots makes Unlisten race with commits that are still being delivered.
  ASSERT_TRUE(recorder.WaitFor(3));
  db_->Unlisten(*id);
  unlistened = true;
  stop = true;
  writer.join();
  // Commits are processed in order and this one is answered only after its own delivery, so every
  // earlier async commit has been handled by the time it returns.
  ASSERT_TRUE(db_->Commit({SetForTest("songs/a", {})}).ok());
  EXPECT_EQ(late_calls, 0);
}

TEST_F(ListenerTest, InvalidTargetsAreRefused) {
  Recorder recorder;
  query::Query bad = SongsQuery({}, {}, std::nullopt, /*limit_to_last=*/true);
  // Refused in turn: an empty target, a document path that names a collection, a target with both
  // a document and a query, and limit-to-last without a limit.
  const std::vector<ListenTarget> targets = {
      {},
      {.document = PathForTest("songs")},
      {.document = PathForTest("songs/a"), .query = SongsQuery({}, {}, 1)},
      {.query = bad},
  };
  for (const ListenTarget& target : targets) {
    EXPECT_EQ(db_->Listen(target, recorder.Callback()).status().code(), Code::kInvalidArgument);
  }
}

}  // namespace
}  // namespace lyravine::docs
