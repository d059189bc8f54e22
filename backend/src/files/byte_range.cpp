/*
 * Parses one byte range from a Range header against the object's size, in three forms: "a-b", "a-"
 * and the suffix "-n". Every refusal is failed-precondition, carrying the header cut to 100
 * characters. An empty header is not an error; it yields nullopt for the whole object.
 */
#include "files/byte_range.h"

#include <charconv>
#include <string>

namespace lyravine::files {
namespace {

// The end check rejects trailing text, so "1,5-6" in "bytes=0-1,5-6" fails, and several ranges are
// refused this way. from_chars accepts no sign or spaces and reports a value too large for
// uint64_t as an error.
std::optional<uint64_t> ParseNumber(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

Status Unsatisfiable(std::string_view header) {
  return FailedPrecondition("range not satisfiable: " + std::string(header.substr(0, 100)));
}

}  // namespace

Result<std::optional<ByteRange>> ParseByteRange(std::string_view header, uint64_t size) {
  if (header.empty()) return std::optional<ByteRange>();
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return Unsatisfiable(header);
  const std::string_view spec = header.substr(kUnit.size());
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return Unsatisfiable(header);
  const std::string_view first = spec.substr(0, dash);
  const std::string_view last = spec.substr(dash + 1);
  if (first.empty()) {
    // A suffix: the last n bytes.
    const std::optional<uint64_t> suffix = ParseNumber(last);
    // A zero suffix has no bytes, and an empty object has none to give, so "-0" and any suffix on
    // size 0 are refused.
    if (!suffix || *suffix == 0 || size == 0) return Unsatisfiable(header);
    // "bytes=-5000" on 1000 bytes gives length 1000 at offset 0: all of the object.
    const uint64_t length = std::min(*suffix, size);
    return std::optional<ByteRange>(ByteRange{size - length, length});
  }
  const std::optional<uint64_t> start = ParseNumber(first);
  // Refusing start >= size also rules out size 0, so `size - 1` below cannot wrap.
  if (!start || *start >= size) return Unsatisfiable(header);
  uint64_t end = size - 1;
  if (!last.empty()) {
    const std::optional<uint64_t> parsed = ParseNumber(last);
    if (!parsed || *parsed < *start) return Unsatisfiable(header);
    // "bytes=990-5000" on 1000 bytes clamps the end to 999, so the length is 999 - 990 + 1 = 10.
    end = std::min(*parsed, size - 1);
  }
  return std::optional<ByteRange>(ByteRange{*start, end - *start + 1});
}

}  // namespace lyravine::files
