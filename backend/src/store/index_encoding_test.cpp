/*
 * Tests the order-preserving key encoding and the index-entry computation of
 * store/index_encoding.h. The ordering tests encode a list of values and check, for every ordered
 * pair including a value with itself, that the byte comparison of the keys has the sign of
 * Compare. Further tests check that values Compare treats as equal encode to the same bytes, that
 * keys are cut at kMaxIndexKeyBytes with widened bounds, and that type-class ranges hold their
 * class. The last tests check IndexEntriesFor on a sample document and DiffIndexEntries against
 * it.
 */
#include "store/index_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/value_codec.h"

namespace lyravine::store {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Above 2^53 not every integer is a double, so this is where the integer-distance suffix starts to
// matter.
constexpr int64_t kTwo53 = int64_t{1} << 53;
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Both overloads collapse a comparison to -1, 0 or 1, so string compare and Compare can be checked
// with ASSERT_EQ.
int Sign(int c) { return (c > 0) - (c < 0); }
int Sign(std::weak_ordering c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Checks for every pair that memcmp of the encodings agrees with Compare.
void ExpectEncodingOrderMatches(const std::vector<Value>& values) {
  std::vector<std::string> keys;
  for (const Value& v : values) keys.push_back(EncodeValueKey(v));
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      // ASSERT stops at the first disagreement and prints both values. The loop is quadratic, so
      // lists stay small.
      ASSERT_EQ(Sign(keys[i].compare(keys[j])), Sign(Compare(values[i], values[j])))
          << EncodeValue(values[i]) << " vs " << EncodeValue(values[j]);
    }
  }
}

// The list runs in rising Compare order, with equal neighbours side by side: kMin and -2^63 as a
// double, 0 and -0.0, 1 and 1.0. Because every pair is compared, the order only aids reading. The
// strings check escaping: "" encodes as tag, 0x00, 0x01 and "\0" as tag, 0x00, 0xFF, 0x00, 0x01,
// so "" sorts first. "\0" then sorts before "\x01", because 0x00 is below 0x01.
TEST(IndexEncoding, OrderMatchesCompareAcrossTypesTable) {
  // 2^53+1 has no double, so it encodes as the double 2^53 with distance 1. 2^53+3 first rounds to
  // the double 2^53+4, which is above it, so the encoder steps down to 2^53+2 and stores distance
  // 1. Both therefore land between their neighbouring doubles.
  ExpectEncodingOrderMatches({
      nullptr,
      false,
      true,
      kNaN,
      -kInf,
      kMin,
      -9223372036854775808.0,
      -9223372036854774784.0,  // the double just above -2^63
      kMin + 1,
      -1e300,
      -1.5,
      -1,
      -std::numeric_limits<double>::denorm_min(),
      0,
      -0.0,
      std::numeric_limits<double>::denorm_min(),
      0.5,
      1,
      1.0,
      kTwo53 - 1,
      kTwo53,
      9007199254740992.0,
      kTwo53 + 1,  // not representable as a double
      9007199254740994.0,
      kTwo53 + 3,
      kMax - 1,
      kMax,
      9223372036854774784.0,  // the double just below 2^63
      9223372036854775808.0,  // 2^63
      1e300,
      kInf,
      Timestamp{kMin},
      Timestamp{-5},
      Timestamp{0},
      Timestamp{1},
      Timestamp{kMax},
      "",
      std::string("\0", 1),
      std::string("\0\0", 2),
      std::string("\x01", 1),
      "A",
      "a",
      std::string("a\0", 2),
      std::string("a\0b", 3),
      "ab",
      "\xC3\xA9",
      "\xF0\x9F\x94\xA5",
      Bytes{""},
      Bytes{std::string("\0", 1)},
      Bytes{"\x01"},
      Bytes{"\xFF"},
      Array{},
      Array{nullptr},
      Array{1},
      Array{1.0},
      Array{1, 2},
      Array{1, "a"},
      Array{2},
      Array{"a"},
      Array{"a", 1},
      Array{std::string("a\0", 2)},
      Array{Array{}},
      Array{Array{}, 1},
      Array{Array{1}},
      Map{},
      Map{{"", 1}},
      Map{{"a", 1}},
      Map{{"a", 1}, {"b", 0}},
      Map{{"a", 2}},
      Map{{std::string("a\0", 2), 0}},
      Map{{"ab", nullptr}},
      Map{{"b", 0}},
      Map{{"b", Map{}}},
  });
}

TEST(IndexEncoding, EqualValuesEncodeIdentically) {
  // Two NaNs with different sign or payload must encode alike, since every NaN maps to the same
  // zero image.
  const std::vector<std::pair<Value, Value>> equal = {
      {1, 1.0},
      {-0.0, 0},
      {-0.0, 0.0},
      {kNaN, -kNaN},
      {kNaN, std::nan("7")},
      {kTwo53, 9007199254740992.0},
      {kMin, -9223372036854775808.0},
      {Array{1, -0.0}, Array{1.0, 0}},
      {Map{{"a", Array{2}}}, Map{{"a", Array{2.0}}}},
  };
  // Each pair is checked on its own; the cross-pair order is left to the ordering tests.
  for (const auto& [a, b] : equal) {
    EXPECT_EQ(EncodeValueKey(a), EncodeValueKey(b)) << EncodeValue(a) << " vs " << EncodeValue(b);
  }
}

// Integers and doubles near the limits of exact double representation, compared pairwise.
TEST(IndexEncoding, NumbersNearPrecisionLimitsOrderExactly) {
  // A fixed seed gives the same value set on every run.
  std::mt19937_64 random(7);
  std::vector<Value> values;
  // Near 2^62 and near the int64 limits, neighbouring doubles lie 1024 apart, and just above 2^53
  // they lie 2 apart. Many integers here therefore share a floor double and are ordered only by
  // their distance.
  for (int64_t base : {kTwo53, -kTwo53, kMax - 4096, kMin + 4096, int64_t{1} << 62}) {
    for (int i = 0; i < 12; ++i) {
      // Offsets fall in [-2048, 2047], which keeps base + offset inside int64 for every base.
      const int64_t offset = static_cast<int64_t>(random() % 4096) - 2048;
      const int64_t n = base + offset;
      values.emplace_back(n);
      // Each integer appears beside its rounded double and the next double up, so ties and close
      // neighbours across the two types are all compared.
      values.emplace_back(static_cast<double>(n));
      values.emplace_back(std::nextafter(static_cast<double>(n), kInf));
    }
  }
  // Converting kMax rounds up to 2^63, which takes the branch in AppendNumber that steps the floor
  // double down.
  values.emplace_back(kMax);
  values.emplace_back(kMin);
  ExpectEncodingOrderMatches(values);
}

TEST(IndexEncoding, LongKeysAreCutAndBoundsWiden) {
  // A prefix twice the cap means both encodings pass the cap before the strings differ, so their
  // cut keys are equal.
  const std::string prefix(2 * kMaxIndexKeyBytes, 'x');
  const Value a = prefix + "a";
  const Value b = prefix + "b";
  EXPECT_EQ(IndexKey(a).size(), kMaxIndexKeyBytes);
  EXPECT_EQ(IndexKey(a), IndexKey(b));
  EXPECT_TRUE(MayBeTruncated(IndexKey(a)));
  // The cut key gives a bound made inclusive even though an exclusive one was asked for.
  EXPECT_TRUE(BoundAt(a, /*inclusive=*/false).inclusive);

  EXPECT_FALSE(MayBeTruncated(IndexKey("short")));
  // An uncut key keeps the inclusiveness the caller asked for.
  EXPECT_FALSE(BoundAt("short", /*inclusive=*/false).inclusive);
  // Cutting keeps order between keys that differ within the cap.
  EXPECT_LT(IndexKey("short"), IndexKey(a));
}

// Each class range is [tag, tag + 1). Samples such as "\xFF" and Array{Map{}} check that content
// bytes never carry a key past its class's upper bound.
TEST(IndexEncoding, TypeClassRangesHoldExactlyTheirClass) {
  const std::vector<Value> samples = {nullptr,    true,         -kInf,        kNaN,
                                      kMax,       Timestamp{0}, "",           "\xFF",
                                      Bytes{"z"}, Array{},      Array{Map{}}, Map{}};
  for (const Value& sample : samples) {
    const std::string key = IndexKey(sample);
    for (int type = 0; type <= static_cast<int>(TypeOrder::kMap); ++type) {
      const KeyRange range = TypeClassRange(static_cast<TypeOrder>(type));
      // A key is inside a range when it is at or above the lower key and strictly below the upper
      // key.
      const bool inside = key >= range.lower->key && key < range.upper->key;
      EXPECT_EQ(inside, type == static_cast<int>(sample.type_order()))
          << EncodeValue(sample) << " in class " << type;
    }
  }
}

// The sample holds a repeated array element, a nested key "a.b" that must be quoted in its path,
// and an empty map.
const Map kSong = {
    {"title", "Intro"},
    {"tags", Array{"b", "a", "b"}},
    {"counts", Map{{"2", 5}, {"a.b", Array{1}}}},
    {"empty", Map{}},
};

TEST(IndexEntries, CoverEveryFieldPathAndDistinctArrayElement) {
  // The repeated "b" yields one element entry. The nested map yields an entry for itself and one
  // for each child, and the empty map yields only its own entry.
  std::vector<IndexEntry> expected = {
      {"counts", IndexKind::kValue, IndexKey(kSong.at("counts"))},
      {"counts.2", IndexKind::kValue, IndexKey(5)},
      {"counts.`a.b`", IndexKind::kValue, IndexKey(Array{1})},
      {"counts.`a.b`", IndexKind::kArrayElement, IndexKey(1)},
      {"empty", IndexKind::kValue, IndexKey(Map{})},
      {"tags", IndexKind::kValue, IndexKey(Array{"b", "a", "b"})},
      {"tags", IndexKind::kArrayElement, IndexKey("a")},
      {"tags", IndexKind::kArrayElement, IndexKey("b")},
      {"title", IndexKind::kValue, IndexKey("Intro")},
  };
  // IndexEntriesFor returns sorted entries, so the expected list is sorted before comparing.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(IndexEntriesFor(kSong), expected);
}

TEST(IndexEntries, DiffWritesOnlyWhatChanged) {
  Map changed = kSong;
  changed["tags"] = Array{"a", "c"};
  changed.erase("empty");
  // Whether or not the maps compare equal, 5 and 5.0 encode alike, so "counts" contributes nothing
  // to the diff.
  changed["counts"].map()["2"] = 5.0;  // the same number: its entries stay

  const IndexDiff diff = DiffIndexEntries(&kSong, &changed);
  // "a" stays in tags, so only the element entry for "b" goes, together with the old whole-array
  // value and the dropped "empty" field.
  const std::vector<IndexEntry> removed = {
      {"empty", IndexKind::kValue, IndexKey(Map{})},
      {"tags", IndexKind::kValue, IndexKey(Array{"b", "a", "b"})},
      {"tags", IndexKind::kArrayElement, IndexKey("b")},
  };
  const std::vector<IndexEntry> added = {
      {"tags", IndexKind::kValue, IndexKey(Array{"a", "c"})},
      {"tags", IndexKind::kArrayElement, IndexKey("c")},
  };
  EXPECT_EQ(diff.removed, removed);
  EXPECT_EQ(diff.added, added);

  // A null old map acts as a create, so every entry is added. A null new map acts as a delete, so
  // every entry is removed.
  EXPECT_EQ(DiffIndexEntries(nullptr, &kSong).added, IndexEntriesFor(kSong));
  EXPECT_TRUE(DiffIndexEntries(nullptr, &kSong).removed.empty());
  EXPECT_EQ(DiffIndexEntries(&kSong, nullptr).removed, IndexEntriesFor(kSong));
}

}  // namespace
}  // namespace lyravine::store
