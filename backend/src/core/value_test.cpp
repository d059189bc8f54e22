#include "core/value.h"

#include <gtest/gtest.h>

#include <limits>

namespace lyravine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each row lists values in strictly ascending order; every earlier value must compare less
// than every later one, and each value must equal itself.
TEST(ValueOrder, CrossTypeAndWithinTypeTable) {
  const std::vector<Value> ascending = {
      nullptr,
      false,
      true,
      kNaN,
      -kInf,
      std::numeric_limits<int64_t>::min(),
      -1.5,
      -1,
      0,
      0.5,
      1,
      int64_t{9007199254740993},  // 2^53 + 1: not representable as a double
      9007199254740994.0,
      std::numeric_limits<int64_t>::max(),
      kInf,
      Timestamp{-5},
      Timestamp{0},
      Timestamp{1},
      "",
      "A",
      "a",
      "ab",
      "\xC3\xA9",          // é: two bytes, above every ASCII letter
      "\xF0\x9F\x94\xA5",  // 🔥
      Bytes{""},
      Bytes{"\x01"},
      Array{},
      Array{1},
      Array{1, 2},
      Array{2},
      Map{},
      Map{{"a", 1}},
      Map{{"a", 2}},
      Map{{"b", 0}},
  };
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    EXPECT_TRUE(Compare(ascending[i], ascending[i]) == 0) << "row " << i;
    for (std::size_t j = i + 1; j < ascending.size(); ++j) {
      EXPECT_TRUE(Compare(ascending[i], ascending[j]) < 0) << "rows " << i << " < " << j;
      EXPECT_TRUE(Compare(ascending[j], ascending[i]) > 0) << "rows " << j << " > " << i;
    }
  }
}

TEST(ValueOrder, NumbersCompareAcrossIntegerAndDouble) {
  EXPECT_TRUE(Value(1) == Value(1.0));
  EXPECT_TRUE(Value(-0.0) == Value(0));
  EXPECT_TRUE(Value(kNaN) == Value(kNaN));
  EXPECT_TRUE(Value(int64_t{9007199254740993}) > Value(9007199254740992.0));
  EXPECT_TRUE(Value(std::numeric_limits<int64_t>::max()) < Value(9223372036854775808.0));
}

TEST(ValueDepth, CountsNesting) {
  EXPECT_EQ(Value(1).Depth(), 0);
  EXPECT_EQ(Value(Array{}).Depth(), 1);
  EXPECT_EQ(Value(Map{{"a", Array{Map{}}}}).Depth(), 3);
}

}  // namespace
}  // namespace lyravine
