#include "store/stored_fields.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/limits.h"
#include "core/value_codec.h"

namespace lyravine::store {
namespace {

bool IsTagKey(std::string_view key) { return !key.empty() && key.front() == '$'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The typed values of one tag object ({"$timestamp": 5}); false for anything the general
// decoder would refuse.
bool Untag(std::string_view tag, Value body, Value& out) {
  if (tag == "$timestamp") {
    if (!body.is_integer()) return false;
    out = Timestamp{body.integer()};
    return true;
  }
  if (tag == "$double") {
    if (body.is_number()) {
      out = body.number();
      return true;
    }
    if (!body.is_string()) return false;
    const std::string& text = body.string();
    if (text == "NaN") {
      out = std::numeric_limits<double>::quiet_NaN();
    } else if (text == "Infinity" || text == "-Infinity") {
      out = (text == "Infinity" ? 1 : -1) * std::numeric_limits<double>::infinity();
    } else {
      return false;
    }
    return true;
  }
  if (tag == "$bytes") {
    if (!body.is_string()) return false;
    std::optional<std::string> bytes = Base64Decode(body.string());
    if (!bytes) return false;
    out = Bytes{std::move(*bytes)};
    return true;
  }
  if (tag == "$map" && body.is_map()) {
    out = std::move(body);
    return true;
  }
  return false;
}

// A recursive-descent parser of the typed JSON of document fields. Each method answers false
// as soon as the text leaves what it handles exactly; the caller then decodes it the general
// way, so that odd input gets the general decoder's answer.
class FieldsParser {
 public:
  // `scratch` holds the elements of the arrays being read; it is left as it was found.
  FieldsParser(std::string_view text, std::vector<Value>& scratch)
      : at_(text.data()), end_(text.data() + text.size()), scratch_(scratch) {}

  std::optional<Map> Parse() {
    SkipSpace();
    Value fields;
    // The top level is the document's fields, never a tag.
    if (!Consume('{') || !ParseObject(fields, 1, /*literal=*/true)) return std::nullopt;
    SkipSpace();
    if (at_ != end_) return std::nullopt;
    for (const auto& [name, value] : fields.map()) {
      if (value.Depth() > limits::kMaxValueDepth) return std::nullopt;
    }
    return std::move(fields.map());
  }

 private:
  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Consume(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool ConsumeWord(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  bool ParseValue(Value& out, int depth, bool literal_map) {
    if (depth > limits::kMaxJsonDepth) return false;
    SkipSpace();
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        ++at_;
        return ParseObject(out, depth + 1, literal_map);
      case '[':
        ++at_;
        return !literal_map && ParseArray(out, depth + 1);
      case '"': {
        std::string text;
        if (literal_map || !ParseString(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        out = true;
        return !literal_map && ConsumeWord("true");
      case 'f':
        out = false;
        return !literal_map && ConsumeWord("false");
      case 'n':
        out = nullptr;
        return !literal_map && ConsumeWord("null");
      default:
        return !literal_map && ParseNumber(out);
    }
  }

  // After the '{'. A `literal` object is a map even when its only key starts with '$': the
  // fields themselves, and the body of a $map tag.
  bool ParseObject(Value& out, int depth, bool literal) {
    Map map;
    // Where the value of a leading "$map" member starts: it is read as the literal body of a
    // $map tag, and read again as an ordinary value when more members follow.
    const char* map_body = nullptr;
    SkipSpace();
    if (!Consume('}')) {
      while (true) {
        SkipSpace();
        std::string key;
        if (!ParseString(key)) return false;
        SkipSpace();
        if (!Consume(':')) return false;
        const bool may_be_map_body = !literal && map.empty() && key == "$map";
        if (may_be_map_body) {
          SkipSpace();
          map_body = at_;
        }
        Value value;
        if (!ParseValue(value, depth, may_be_map_body && at_ != end_ && *at_ == '{')) return false;
        // Repeated keys keep the last value in the general decoder; leave them to it.
        if (!map.try_emplace(std::move(key), std::move(value)).second) return false;
        SkipSpace();
        if (Consume('}')) break;
        if (!Consume(',')) return false;
      }
    }
    if (map_body != nullptr && map.size() > 1 && !RereadMember(map_body, depth, map["$map"])) {
      return false;
    }
    if (literal || map.size() != 1 || !IsTagKey(map.begin()->first)) {
      out = std::move(map);
      return true;
    }
    auto only = map.begin();
    return Untag(only->first, std::move(only->second), out);
  }

  // Reads the value at `start` again as an ordinary value into `out`, then goes on where it was.
  bool RereadMember(const char* start, int depth, Value& out) {
    const char* resume = at_;
    at_ = start;
    if (!ParseValue(out, depth, /*literal_map=*/false)) return false;
    at_ = resume;
    return true;
  }

  // After the '['. The elements gather on the scratch stack, so that the array is allocated
  // once at its final size instead of growing step by step.
  bool ParseArray(Value& out, int depth) {
    const std::size_t first = scratch_.size();
    const bool parsed = ParseElements(depth);
    if (parsed) {
      const auto begin = scratch_.begin() + static_cast<std::ptrdiff_t>(first);
      out = Array(std::make_move_iterator(begin), std::make_move_iterator(scratch_.end()));
    }
    scratch_.resize(first);
    return parsed;
  }

  bool ParseElements(int depth) {
    SkipSpace();
    if (Consume(']')) return true;
    while (true) {
      SkipSpace();
      if (at_ != end_ && (*at_ == '-' || (*at_ >= '0' && *at_ <= '9'))) {
        // Numbers, the most common elements, are made in place.
        int64_t integer = 0;
        double real = 0;
        bool is_integer = false;
        if (!ReadNumber(integer, real, is_integer)) return false;
        if (is_integer) {
          scratch_.emplace_back(integer);
        } else {
          scratch_.emplace_back(real);
        }
      } else {
        Value element;
        if (!ParseValue(element, depth, /*literal_map=*/false)) return false;
        scratch_.push_back(std::move(element));
      }
      SkipSpace();
      if (Consume(']')) return true;
      if (!Consume(',')) return false;
    }
  }

  // Reads a number: an integer into `integer` (and `is_integer` set), else a double into
  // `real`. False when it is malformed, or beyond 64-bit integers or the range of doubles.
  bool ReadNumber(int64_t& integer, double& real, bool& is_integer) {
    const char* start = at_;
    const bool negative = Consume('-');
    // Up to 18 digits always fit; longer integers go through from_chars, which checks range.
    uint64_t magnitude = 0;
    int digits = 0;
    if (Consume('0')) {
      digits = 1;  // no digits may follow a leading zero
    } else if (at_ != end_ && *at_ >= '1' && *at_ <= '9') {
      for (; at_ != end_ && *at_ >= '0' && *at_ <= '9'; ++at_, ++digits) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*at_ - '0');
      }
    } else {
      return false;
    }
    is_integer = true;
    if (Consume('.')) {
      is_integer = false;
      if (!SkipDigits()) return false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      is_integer = false;
      if (!Consume('+')) Consume('-');
      if (!SkipDigits()) return false;
    }
    if (is_integer && digits <= 18) {
      integer = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      return true;
    }
    const auto [end, error] =
        is_integer ? std::from_chars(start, at_, integer) : std::from_chars(start, at_, real);
    return error == std::errc() && end == at_;
  }

  bool ParseNumber(Value& out) {
    int64_t integer = 0;
    double real = 0;
    bool is_integer = false;
    if (!ReadNumber(integer, real, is_integer)) return false;
    out = is_integer ? Value(integer) : Value(real);
    return true;
  }

  // True when at least one digit was skipped.
  bool SkipDigits() {
    const char* start = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    return at_ != start;
  }

  bool ParseString(std::string& out) {
    if (!Consume('"')) return false;
    while (true) {
      const char* run = at_;
      while (at_ != end_ && *at_ != '"' && *at_ != '\\' &&
             static_cast<unsigned char>(*at_) >= 0x20 && static_cast<unsigned char>(*at_) < 0x80) {
        ++at_;
      }
      out.append(run, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        ++at_;
        if (!ParseEscape(out)) return false;
      } else if (c >= 0x80) {
        if (!CopyUtf8(out)) return false;
      } else {
        return false;  // a raw control character
      }
    }
  }

  bool ParseEscape(std::string& out) {
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    uint32_t code_point = 0;
    if (!ParseHex4(code_point)) return false;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) return false;
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      uint32_t low = 0;
      if (!ConsumeWord("\\u") || !ParseHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code_point);
    return true;
  }

  bool ParseHex4(uint32_t& out) {
    if (end_ - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(*at_++);
      if (digit < 0) return false;
      out = out * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  // Copies one well-formed UTF-8 sequence of two to four bytes (RFC 3629: no overlong forms,
  // no surrogates, nothing above U+10FFFF).
  bool CopyUtf8(std::string& out) {
    const auto lead = static_cast<unsigned char>(*at_);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end_ - at_ < length) return false;
    for (int i = 1; i < length; ++i) {
      const auto c = static_cast<unsigned char>(at_[i]);
      if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
    }
    out.append(at_, static_cast<std::size_t>(length));
    at_ += length;
    return true;
  }

  const char* at_;
  const char* end_;
  std::vector<Value>& scratch_;
};

// True when `a` and `b` encode to the same text: the same types all the way down (1 is not
// 1.0) and the same bits (-0.0 is not 0.0).
bool SameValue(const Value& a, const Value& b) {
  if (a.storage().index() != b.storage().index()) return false;
  if (a.is_double())
    return std::bit_cast<uint64_t>(a.as_double()) == std::bit_cast<uint64_t>(b.as_double()) ||
           (std::isnan(a.as_double()) && std::isnan(b.as_double()));
  if (a.is_array()) {
    const Array& x = a.array();
    const Array& y = b.array();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), SameValue);
  }
  if (a.is_map()) {
    const Map& x = a.map();
    const Map& y = b.map();
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
             return p.first == q.first && SameValue(p.second, q.second);
           });
  }
  return a == b;
}

// Moves `at` past the JSON value that starts there; false when the text ends first.
bool SkipValue(std::string_view text, std::size_t& at) {
  int depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') ++at;
      }
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return true;
      --depth;
    } else if (c == ',' && depth == 0) {
      return true;
    }
    ++at;
  }
  return false;
}

// The text of each member's value in `json`, in the order of `fields`, when `json` is exactly
// what EncodeFields wrote for them; nullopt otherwise.
std::optional<std::vector<std::string_view>> MemberValues(const Map& fields,
                                                          std::string_view json) {
  std::vector<std::string_view> values;
  values.reserve(fields.size());
  std::size_t at = 1;
  if (json.empty() || json.front() != '{') return std::nullopt;
  std::string key;
  for (const auto& [name, value] : fields) {
    if (!values.empty()) {
      if (at >= json.size() || json[at] != ',') return std::nullopt;
      ++at;
    }
    key.clear();
    AppendJsonString(key, name);
    key += ':';
    if (json.substr(at, key.size()) != key) return std::nullopt;
    at += key.size();
    const std::size_t start = at;
    if (!SkipValue(json, at)) return std::nullopt;
    values.push_back(json.substr(start, at - start));
  }
  if (json.substr(at) != "}") return std::nullopt;
  return values;
}

}  // namespace

std::string EncodeFieldsOver(const Map& fields, const Map& old_fields, std::string_view old_json) {
  const std::optional<std::vector<std::string_view>> old_values =
      MemberValues(old_fields, old_json);
  if (!old_values) return EncodeFields(fields);
  std::string out;
  out.reserve(old_json.size());
  out += '{';
  auto old_it = old_fields.begin();
  std::size_t old_index = 0;
  for (const auto& [name, value] : fields) {
    while (old_it != old_fields.end() && old_it->first < name) {
      ++old_it;
      ++old_index;
    }
    if (out.size() > 1) out += ',';
    AppendJsonString(out, name);
    out += ':';
    if (old_it != old_fields.end() && old_it->first == name && SameValue(old_it->second, value)) {
      out += (*old_values)[old_index];
    } else {
      AppendValue(out, value);
    }
  }
  out += '}';
  return out;
}

std::optional<Map> ParseFieldsDirectly(std::string_view text) {
  // Kept per thread, so that its capacity serves every later decode.
  thread_local std::vector<Value> scratch;
  return FieldsParser(text, scratch).Parse();
}

Result<Map> DecodeStoredFields(std::string_view text) {
  if (std::optional<Map> fields = ParseFieldsDirectly(text)) return std::move(*fields);
  return DecodeFieldsText(text);
}

}  // namespace lyravine::store
