#include "store/index_encoding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "core/field_path.h"

namespace lyravine::store {
namespace {

// One tag per type class, ascending in the cross-type order. The gaps leave room for new
// classes; every tag lies above kEnd so that a shorter array or map sorts first.
constexpr char kEnd = 0x01;
constexpr unsigned char kTags[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

// Strings and bytes escape 0x00 as 0x00 0xFF and end with 0x00 0x01, so that a string sorts
// before every longer string it is a prefix of, whatever follows it in an array or map.
constexpr char kEscape = '\xFF';
constexpr char kTerminator = 0x01;

char TagOf(TypeOrder type) { return static_cast<char>(kTags[static_cast<int>(type)]); }

void AppendBigEndian(std::string& out, uint64_t bits, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out += static_cast<char>((bits >> shift) & 0xFF);
  }
}

// Maps a double's bits so that unsigned order equals numeric order. NaN maps to zero, below
// negative infinity (whose image is 0x000F...F), as NaN sorts before every number.
uint64_t OrderedDoubleBits(double d) {
  if (std::isnan(d)) return 0;
  if (d == 0) d = 0.0;  // -0.0 and 0.0 are the same number
  const auto bits = std::bit_cast<uint64_t>(d);
  return (bits & 0x8000'0000'0000'0000ULL) != 0 ? ~bits : bits | 0x8000'0000'0000'0000ULL;
}

// Every number is encoded as the largest double not above it, followed by the exact integer
// distance from that double. Doubles have distance zero; an integer that no double represents
// sits after the double just below it, and the distance (below 2^10 for any int64) orders the
// integers that share that double.
void AppendNumber(std::string& out, const Value& value) {
  double floor_double = 0;
  uint64_t distance = 0;
  if (value.is_double()) {
    floor_double = value.as_double();
  } else {
    const int64_t i = value.integer();
    constexpr double kTwo63 = 9223372036854775808.0;
    floor_double = static_cast<double>(i);
    if (floor_double >= kTwo63 || static_cast<int64_t>(floor_double) > i) {
      floor_double = std::nextafter(floor_double, -kTwo63);
    }
    distance = static_cast<uint64_t>(i) - static_cast<uint64_t>(static_cast<int64_t>(floor_double));
  }
  AppendBigEndian(out, OrderedDoubleBits(floor_double), 8);
  AppendBigEndian(out, distance, 2);
}

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    out += c;
    if (c == '\0') out += kEscape;
  }
  out += '\0';
  out += kTerminator;
}

void AppendKey(std::string& out, const Value& value) {
  const TypeOrder type = value.type_order();
  out += TagOf(type);
  switch (type) {
    case TypeOrder::kNull:
      return;
    case TypeOrder::kBoolean:
      out += static_cast<char>(value.boolean() ? 1 : 0);
      return;
    case TypeOrder::kNumber:
      AppendNumber(out, value);
      return;
    case TypeOrder::kTimestamp:
      AppendBigEndian(out, static_cast<uint64_t>(value.timestamp().micros) ^ (1ULL << 63), 8);
      return;
    case TypeOrder::kString:
      AppendEscaped(out, value.string());
      return;
    case TypeOrder::kBytes:
      AppendEscaped(out, value.bytes().data);
      return;
    case TypeOrder::kArray:
      for (const Value& element : value.array()) AppendKey(out, element);
      out += kEnd;
      return;
    case TypeOrder::kMap:
      for (const auto& [key, element] : value.map()) {
        out += TagOf(TypeOrder::kString);
        AppendEscaped(out, key);
        AppendKey(out, element);
      }
      out += kEnd;
      return;
  }
}

// Appends the entries of the field `name` below `prefix`, unsorted.
void CollectField(const std::string& name, const Value& value, std::vector<std::string>& prefix,
                  std::vector<IndexEntry>& out) {
  prefix.push_back(name);
  const std::string field = FieldPath(prefix).ToString();
  out.push_back({field, IndexKind::kValue, IndexKey(value)});
  if (value.is_array()) {
    for (const Value& element : value.array()) {
      out.push_back({field, IndexKind::kArrayElement, IndexKey(element)});
    }
  } else if (value.is_map()) {
    for (const auto& [child, child_value] : value.map()) {
      CollectField(child, child_value, prefix, out);
    }
  }
  prefix.pop_back();
}

void SortUnique(std::vector<IndexEntry>& entries) {
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
}

using Field = Map::value_type;

// Appends the entries of one top-level field, unsorted.
void AppendFieldEntries(const Field& field, std::vector<IndexEntry>& out) {
  std::vector<std::string> prefix;
  CollectField(field.first, field.second, prefix, out);
}

// Adds to `diff` what changes in the entries of one top-level field whose value changed.
void DiffField(const Field& old_field, const Field& new_field, IndexDiff& diff) {
  std::vector<IndexEntry> before;
  std::vector<IndexEntry> after;
  AppendFieldEntries(old_field, before);
  AppendFieldEntries(new_field, after);
  SortUnique(before);
  SortUnique(after);
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(diff.removed));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(diff.added));
}

}  // namespace

std::string EncodeValueKey(const Value& value) {
  std::string out;
  AppendKey(out, value);
  return out;
}

std::string IndexKey(const Value& value) {
  std::string key = EncodeValueKey(value);
  if (key.size() > kMaxIndexKeyBytes) key.resize(kMaxIndexKeyBytes);
  return key;
}

bool MayBeTruncated(std::string_view key) { return key.size() >= kMaxIndexKeyBytes; }

KeyBound BoundAt(const Value& value, bool inclusive) {
  std::string key = IndexKey(value);
  const bool truncated = MayBeTruncated(key);
  return {std::move(key), inclusive || truncated};
}

KeyRange TypeClassRange(TypeOrder type) {
  const char tag = TagOf(type);
  return {KeyBound{std::string(1, tag), true},
          KeyBound{std::string(1, static_cast<char>(tag + 1)), false}};
}

std::vector<IndexEntry> IndexEntriesFor(const Map& fields) {
  std::vector<IndexEntry> entries;
  for (const Field& field : fields) AppendFieldEntries(field, entries);
  SortUnique(entries);
  return entries;
}

IndexDiff DiffIndexEntries(const Map* old_fields, const Map* new_fields) {
  static const Map kAbsent;
  const Map& before = old_fields != nullptr ? *old_fields : kAbsent;
  const Map& after = new_fields != nullptr ? *new_fields : kAbsent;
  IndexDiff diff;
  // The entries of one top-level field all lie below its name, so the fields can be compared
  // one by one; a field whose value is equal keeps entries equal to the stored ones and is not
  // even encoded, which keeps a small change of a large document cheap.
  auto old_it = before.begin();
  auto new_it = after.begin();
  while (old_it != before.end() || new_it != after.end()) {
    const bool take_old =
        new_it == after.end() || (old_it != before.end() && old_it->first < new_it->first);
    const bool take_new =
        old_it == before.end() || (new_it != after.end() && new_it->first < old_it->first);
    if (take_old) {
      AppendFieldEntries(*old_it, diff.removed);
      ++old_it;
    } else if (take_new) {
      AppendFieldEntries(*new_it, diff.added);
      ++new_it;
    } else {
      if (old_it->second != new_it->second) DiffField(*old_it, *new_it, diff);
      ++old_it;
      ++new_it;
    }
  }
  SortUnique(diff.removed);
  SortUnique(diff.added);
  return diff;
}

}  // namespace lyravine::store
