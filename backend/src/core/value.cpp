/*
 * Orders Values. Compare first ranks by type through type_order, then compares within a type.
 * Integers and doubles share one numeric rank and are compared exactly across the two kinds, with
 * NaN below every other number. Arrays and maps recurse element by element, strings and bytes
 * compare as unsigned bytes, and Depth recurses through the same containers.
 */
#include "core/value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lyravine {
namespace {

std::weak_ordering FromInt(int c) {
  if (c < 0) return std::weak_ordering::less;
  if (c > 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

// Compares an integer with a double exactly: converting the integer to double would merge
// neighbouring large integers.
std::weak_ordering CompareIntDouble(int64_t i, double d) {
  // NaN sorts below every number, so any integer is greater than it.
  if (std::isnan(d)) return std::weak_ordering::greater;
  // 2^63 as a double; every double at or above it exceeds every int64.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (d >= kTwo63) return std::weak_ordering::less;
  if (d < -kTwo63) return std::weak_ordering::greater;
  const double truncated = std::trunc(d);
  // d now lies in the int64 range, so the cast is exact; e.g. i = 2^53 + 1 against d = 2^53
  // differs here although both convert to the same double.
  const auto whole = static_cast<int64_t>(truncated);
  if (i != whole) return i < whole ? std::weak_ordering::less : std::weak_ordering::greater;
  // When the whole parts are the same, the fraction decides: i = -2 against d = -2.5 truncates to
  // -2 and gives greater.
  if (d > truncated) return std::weak_ordering::less;
  if (d < truncated) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

std::weak_ordering CompareDoubles(double a, double b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  // A single NaN sorts first: a NaN and b 1.0 give 0 - 1, which is less. Two NaNs are equivalent.
  if (a_nan || b_nan) return FromInt(static_cast<int>(b_nan) - static_cast<int>(a_nan));
  if (a < b) return std::weak_ordering::less;
  if (a > b) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;  // also -0.0 and 0.0
}

std::weak_ordering CompareNumbers(const Value& a, const Value& b) {
  if (a.is_integer() && b.is_integer()) return a.integer() <=> b.integer();
  if (a.is_double() && b.is_double()) return CompareDoubles(a.as_double(), b.as_double());
  if (a.is_integer()) return CompareIntDouble(a.integer(), b.as_double());
  // Here a is the double. Swapping the operands and flipping the result with 0 <=> c keeps the
  // a-to-b order, e.g. a = 2.5, b = 2 gives greater.
  return 0 <=> CompareIntDouble(b.integer(), a.as_double());
}

std::weak_ordering CompareBytes(const std::string& a, const std::string& b) {
  // std::string compares as unsigned bytes via char_traits<char>::compare (memcmp).
  return FromInt(a.compare(b));
}

}  // namespace

TypeOrder Value::type_order() const {
  // Relies on the order of storage_'s alternatives: indices 2 and 3 share kNumber, and every index
  // past 7 reads as a map.
  switch (storage_.index()) {
    case 0:
      return TypeOrder::kNull;
    case 1:
      return TypeOrder::kBoolean;
    case 2:
    case 3:
      return TypeOrder::kNumber;
    case 4:
      return TypeOrder::kTimestamp;
    case 5:
      return TypeOrder::kString;
    case 6:
      return TypeOrder::kBytes;
    case 7:
      return TypeOrder::kArray;
    default:
      return TypeOrder::kMap;
  }
}

bool Value::is_nan() const { return is_double() && std::isnan(as_double()); }

int Value::Depth() const {
  int deepest = 0;
  if (is_array()) {
    for (const Value& v : array()) deepest = std::max(deepest, v.Depth());
    // Scalars have depth 0 and each container level adds one: [] is 1, [[1]] is 2.
    return deepest + 1;
  }
  if (is_map()) {
    for (const auto& [key, v] : map()) deepest = std::max(deepest, v.Depth());
    return deepest + 1;
  }
  return 0;
}

std::weak_ordering Compare(const Value& a, const Value& b) {
  const TypeOrder ta = a.type_order();
  const TypeOrder tb = b.type_order();
  // Values of different types order by rank alone, whatever their contents.
  if (ta != tb) return ta <=> tb;
  switch (ta) {
    case TypeOrder::kNull:
      return std::weak_ordering::equivalent;
    case TypeOrder::kBoolean:
      return a.boolean() <=> b.boolean();
    case TypeOrder::kNumber:
      return CompareNumbers(a, b);
    case TypeOrder::kTimestamp:
      return a.timestamp() <=> b.timestamp();
    case TypeOrder::kString:
      return CompareBytes(a.string(), b.string());
    case TypeOrder::kBytes:
      return CompareBytes(a.bytes().data, b.bytes().data);
    case TypeOrder::kArray: {
      const Array& x = a.array();
      const Array& y = b.array();
      const std::size_t n = std::min(x.size(), y.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (auto c = Compare(x[i], y[i]); c != 0) return c;
      }
      return x.size() <=> y.size();
    }
    case TypeOrder::kMap: {
      const Map& x = a.map();
      const Map& y = b.map();
      auto xi = x.begin();
      auto yi = y.begin();
      for (; xi != x.end() && yi != y.end(); ++xi, ++yi) {
        if (auto c = CompareBytes(xi->first, yi->first); c != 0) return c;
        if (auto c = Compare(xi->second, yi->second); c != 0) return c;
      }
      // All shared entries are equal here, so the map with entries left over is greater; equal
      // sizes give equivalent.
      return FromInt(static_cast<int>(xi != x.end()) - static_cast<int>(yi != y.end()));
    }
  }
  return std::weak_ordering::equivalent;
}

}  // namespace lyravine
