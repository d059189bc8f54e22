// Checks that queries run on index ranges and stop early instead of scanning the collection,
// by counting what the executor asks of a real storage view.
#include <gtest/gtest.h>

#include <cstdio>

#include "query/executor.h"
#include "store/sqlite/sqlite_engine.h"
#include "store/test_writes.h"
#include "temp_dir.h"

namespace lyravine::query {
namespace {

// Passes every call on to a real view and counts the work.
class CountingView final : public store::ReadView {
 public:
  // Holds the inner view by reference without owning it; the fixture keeps inner_ alive alongside
  // view_.
  explicit CountingView(store::ReadView& inner) : inner_(inner) {}

  Result<std::optional<store::StoredDocument>> Get(const ResourcePath& document) override {
    ++gets;
    return inner_.Get(document);
  }
  Status ScanCollection(const ResourcePath& collection, const store::IdRange& range,
                        store::ScanDirection direction,
                        const store::DocumentVisitor& visit) override {
    ++collection_scans;
    return inner_.ScanCollection(collection, range, direction, visit);
  }
  // Counts each index entry handed to the executor's visitor rather than each scan, so a scan the
  // executor stops early shows fewer entries.
  Status ScanIndex(const ResourcePath& collection, std::string_view field, store::IndexKind kind,
                   const store::KeyRange& range, store::ScanDirection direction,
                   const store::IndexVisitor& visit) override {
    return inner_.ScanIndex(collection, field, kind, range, direction,
                            [&](std::string_view key, std::string_view id) {
                              ++index_entries;
                              return visit(key, id);
                            });
  }
  Result<int64_t> LastVersion() override { return inner_.LastVersion(); }

  int gets = 0;
  int collection_scans = 0;
  int index_entries = 0;

 private:
  store::ReadView& inner_;
};

// plays takes the values 0 to 1199, and the 1195 "common" documents outnumber the 1000 entries the
// equality probe accepts.
constexpr int kDocuments = 1200;
constexpr int kRare = 5;  // documents d0000..d0004 have genre "rare", the rest "common"

class ExecutorPlanTest : public ::testing::Test {
 protected:
  // Written once for the whole suite in one transaction: ids d0000..d1199, plays equal to the
  // number, and tags holding "seven" for every seventh number from 0, else "other".
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    engine_ = std::move(store::OpenSqliteEngine(dir_->path())).value().release();
    auto txn = std::move(engine_->BeginWrite()).value();
    for (int i = 0; i < kDocuments; ++i) {
      char id[16];
      // Zero padding to four digits keeps id order the same as number order.
      std::snprintf(id, sizeof id, "d%04d", i);
      const Map fields = {{"plays", i},
                          {"genre", i < kRare ? "rare" : "common"},
                          {"tags", Array{i % 7 == 0 ? "seven" : "other"}}};
      ASSERT_TRUE(store::PutFieldsForTest(*txn, Songs().Child(id), fields).ok());
    }
    ASSERT_TRUE(txn->Commit().ok());
  }
  static void TearDownTestSuite() {
    delete engine_;
    delete dir_;
  }

  static ResourcePath Songs() { return *ResourcePath::ParseCollection("songs"); }

  static Filter Where(std::string_view field, std::string_view op, Value value) {
    return {*FieldPath::Parse(field), *ParseOperator(op), std::move(value)};
  }
  static OrderBy Order(std::string_view field, Direction direction = Direction::kAscending) {
    return {*FieldPath::Parse(field), direction};
  }

  // Runs the query and returns how many documents it answered, counting the work in `view_`.
  std::size_t Run(Query query) {
    // Each run opens a new read view and a new counter, so the counts describe only the latest
    // query.
    query.collection = Songs();
    EXPECT_TRUE(ValidateQuery(query).ok()) << ValidateQuery(query).ToString();
    inner_ = std::move(engine_->BeginRead()).value();
    view_ = std::make_unique<CountingView>(*inner_);
    auto result = RunQuery(*view_, query);
    EXPECT_TRUE(result.ok()) << result.status().ToString();
    return result.ok() ? result->size() : 0;
  }

  static inline testing::TempDir* dir_ = nullptr;
  static inline store::Engine* engine_ = nullptr;
  std::unique_ptr<store::ReadView> inner_;
  std::unique_ptr<CountingView> view_;
};

TEST_F(ExecutorPlanTest, RangeFilterReadsOnlyItsRange) {
  // plays > 1196 selects 1197, 1198 and 1199: the index range yields just those three entries, and
  // each is loaded once.
  EXPECT_EQ(Run({.filters = {Where("plays", ">", kDocuments - 4)}}), 3u);
  EXPECT_EQ(view_->collection_scans, 0);
  EXPECT_EQ(view_->gets, 3);
  EXPECT_EQ(view_->index_entries, 3);
}

TEST_F(ExecutorPlanTest, OrderWithLimitStopsAtTheLimit) {
  // Descending with limit 3 stops the index scan after three documents; limitToLast runs the
  // reversed order, so ascending limitToLast(2) likewise loads only two.
  EXPECT_EQ(Run({.order_by = {Order("plays", Direction::kDescending)}, .limit = 3}), 3u);
  EXPECT_EQ(view_->gets, 3);
  EXPECT_EQ(Run({.order_by = {Order("plays")}, .limit = 2, .limit_to_last = true}), 2u);
  EXPECT_EQ(view_->gets, 2);
}

TEST_F(ExecutorPlanTest, EqualityDrivesByItsIndex) {
  EXPECT_EQ(Run({.filters = {Where("genre", "==", "rare")}}), 5u);
  EXPECT_EQ(view_->collection_scans, 0);
  EXPECT_EQ(view_->gets, kRare);
  // Two keys take the merged path: the ids under "seven" (172 of them) and "none" (none) are
  // gathered and sorted, then loaded one by one until the limit stops at four.
  EXPECT_EQ(
      Run({.filters = {Where("tags", "array-contains-any", Array{"seven", "none"})}, .limit = 4}),
      4u);
  EXPECT_EQ(view_->collection_scans, 0);
  EXPECT_EQ(view_->gets, 4);
}

TEST_F(ExecutorPlanTest, SelectiveEqualityBeatsTheOrderIndex) {
  // No filter bounds plays, so the "rare" probe is tried first: its five ids come in under the
  // probe limit, all five are loaded and sorted in memory, and the plays index is not scanned.
  EXPECT_EQ(Run({.filters = {Where("genre", "==", "rare")},
                 .order_by = {Order("plays", Direction::kDescending)},
                 .limit = 2}),
            2u);
  EXPECT_EQ(view_->gets, kRare);
  EXPECT_LE(view_->index_entries, kRare);
}

TEST_F(ExecutorPlanTest, BroadEqualityFallsBackToTheOrderIndex) {
  // Nothing bounds plays here either, so the probe on "common" runs first and is abandoned.
  EXPECT_EQ(
      Run({.filters = {Where("genre", "==", "common")}, .order_by = {Order("plays")}, .limit = 3}),
      3u);
  // The probe gives up after 1,000 entries; the order index then finds the first three
  // "common" documents right after the five "rare" ones.
  EXPECT_EQ(view_->gets, kRare + 3);
  EXPECT_EQ(view_->collection_scans, 0);
}

}  // namespace
}  // namespace lyravine::query
