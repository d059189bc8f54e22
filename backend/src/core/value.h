// The values a document holds: null, boolean, integer, double, timestamp, string, bytes,
// array and map, with the cross-type order that queries use.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace lyravine {

// Microseconds since the Unix epoch, UTC.
struct Timestamp {
  int64_t micros = 0;
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

// Raw bytes, kept apart from strings because they order after them.
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

class Value;
using Array = std::vector<Value>;
using Map = std::map<std::string, Value, std::less<>>;

// Type order used by queries: null < boolean < number < timestamp < string < bytes < array < map.
enum class TypeOrder { kNull, kBoolean, kNumber, kTimestamp, kString, kBytes, kArray, kMap };

class Value {
 public:
  using Storage = std::variant<std::nullptr_t, bool, int64_t, double, Timestamp, std::string, Bytes,
                               Array, Map>;

  Value() : storage_(nullptr) {}
  Value(std::nullptr_t) : storage_(nullptr) {}        // NOLINT(google-explicit-constructor)
  Value(bool b) : storage_(b) {}                      // NOLINT(google-explicit-constructor)
  Value(int i) : storage_(int64_t{i}) {}              // NOLINT(google-explicit-constructor)
  Value(int64_t i) : storage_(i) {}                   // NOLINT(google-explicit-constructor)
  Value(double d) : storage_(d) {}                    // NOLINT(google-explicit-constructor)
  Value(Timestamp t) : storage_(t) {}                 // NOLINT(google-explicit-constructor)
  Value(std::string s) : storage_(std::move(s)) {}    // NOLINT(google-explicit-constructor)
  Value(const char* s) : storage_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
  Value(Bytes b) : storage_(std::move(b)) {}          // NOLINT(google-explicit-constructor)
  Value(Array a) : storage_(std::move(a)) {}          // NOLINT(google-explicit-constructor)
  Value(Map m) : storage_(std::move(m)) {}            // NOLINT(google-explicit-constructor)

  TypeOrder type_order() const;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(storage_); }
  bool is_boolean() const { return std::holds_alternative<bool>(storage_); }
  bool is_integer() const { return std::holds_alternative<int64_t>(storage_); }
  bool is_double() const { return std::holds_alternative<double>(storage_); }
  bool is_number() const { return is_integer() || is_double(); }
  bool is_nan() const;
  bool is_timestamp() const { return std::holds_alternative<Timestamp>(storage_); }
  bool is_string() const { return std::holds_alternative<std::string>(storage_); }
  bool is_bytes() const { return std::holds_alternative<Bytes>(storage_); }
  bool is_array() const { return std::holds_alternative<Array>(storage_); }
  bool is_map() const { return std::holds_alternative<Map>(storage_); }

  // Accessors; calling one for another type is a programming error (std::bad_variant_access).
  bool boolean() const { return std::get<bool>(storage_); }
  int64_t integer() const { return std::get<int64_t>(storage_); }
  double as_double() const { return std::get<double>(storage_); }
  Timestamp timestamp() const { return std::get<Timestamp>(storage_); }
  const std::string& string() const { return std::get<std::string>(storage_); }
  const Bytes& bytes() const { return std::get<Bytes>(storage_); }
  const Array& array() const { return std::get<Array>(storage_); }
  Array& array() { return std::get<Array>(storage_); }
  const Map& map() const { return std::get<Map>(storage_); }
  Map& map() { return std::get<Map>(storage_); }

  // The number as a double, for integers and doubles alike.
  double number() const { return is_integer() ? static_cast<double>(integer()) : as_double(); }

  const Storage& storage() const { return storage_; }

  // Nesting depth: scalars are 0, a map or array is one more than its deepest element.
  int Depth() const;

 private:
  Storage storage_;
};

// Total order used for sorting and equality in queries: types first (integers and doubles
// compare as numbers, NaN before every other number and equal to itself), then values; strings
// and map keys by UTF-8 bytes, arrays and maps element by element.
std::weak_ordering Compare(const Value& a, const Value& b);

inline bool operator==(const Value& a, const Value& b) { return Compare(a, b) == 0; }
inline std::weak_ordering operator<=>(const Value& a, const Value& b) { return Compare(a, b); }

}  // namespace lyravine
