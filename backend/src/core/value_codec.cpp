/*
 * Converts between Value and the typed JSON form in both directions. Decoding runs ParseJson,
 * whose parser callback stops at nesting past limits::kMaxJsonDepth. DecodeValue or DecodeFields
 * then walk the tree with DecodeAny, pass each one-key object whose key starts with "$" to
 * DecodeTagged, and refuse results deeper than limits::kMaxValueDepth. Encoding goes through
 * AppendValue, which picks the output form from the variant index and writes tags for timestamps,
 * bytes and non-finite doubles. It also wraps a one-key "$" map in $map so that decoding reads
 * back the same value. Every failure comes back as an invalid-argument Result rather than an
 * exception.
 */
#include "core/value_codec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/base64.h"
#include "core/limits.h"

namespace lyravine {
namespace {

// Thrown from the parser callback to abandon the parse at once; ParseJson catches it and turns it
// into an error.
struct TooDeep {};

// An empty key is never a tag, so {"": 1} decodes as an ordinary map.
bool IsTagKey(std::string_view key) { return !key.empty() && key.front() == '$'; }

// The key picks the type; any "$" key not matched below is an error rather than plain data.
Result<Value> DecodeTagged(const std::string& tag, const nlohmann::json& body) {
  if (tag == "$timestamp") {
    // is_number_integer holds for signed and unsigned integers alike, so 1.5 and "soon" fail here,
    // while -1 and large positive counts go on to the range check.
    if (!body.is_number_integer()) {
      return InvalidArgument("$timestamp takes an integer count of microseconds");
    }
    // nlohmann keeps non-negative integers as unsigned, and one above the int64_t maximum would
    // not survive get<int64_t>, so it is refused first.
    if (body.is_number_unsigned() &&
        body.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return InvalidArgument("$timestamp is out of range");
    }
    return Value(Timestamp{body.get<int64_t>()});
  }
  if (tag == "$double") {
    if (body.is_number()) return Value(body.get<double>());
    if (body.is_string()) {
      const auto& text = body.get_ref<const std::string&>();
      // Only these exact spellings match, the ones AppendDouble writes; "nan" falls through to the
      // error.
      if (text == "NaN") return Value(std::numeric_limits<double>::quiet_NaN());
      if (text == "Infinity") return Value(std::numeric_limits<double>::infinity());
      if (text == "-Infinity") return Value(-std::numeric_limits<double>::infinity());
    }
    return InvalidArgument("$double takes a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
  }
  if (tag == "$bytes") {
    if (!body.is_string()) return InvalidArgument("$bytes takes a base64 string");
    auto decoded = Base64Decode(body.get_ref<const std::string&>());
    if (!decoded) return InvalidArgument("$bytes is not valid base64");
    return Value(Bytes{std::move(*decoded)});
  }
  if (tag == "$map") {
    if (!body.is_object()) return InvalidArgument("$map takes an object");
    Map map;
    for (const auto& [key, item] : body.items()) {
      // Items go through DecodeValue, so each is depth-checked on its own. The body itself is
      // never read as a tag, which is how {"$map":{"$timestamp":5}} becomes a map with the key
      // "$timestamp".
      LV_ASSIGN_OR_RETURN(Value v, DecodeValue(item));
      map.emplace(key, std::move(v));
    }
    return Value(std::move(map));
  }
  // The tag is cut to 100 characters to keep the message short.
  return InvalidArgument("unknown value tag \"" + tag.substr(0, 100) +
                         "\"; a map whose only key starts with \"$\" must be wrapped in $map");
}

// Recursive and without a depth check of its own; DecodeValue checks the depth of the finished
// value.
Result<Value> DecodeAny(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return Value(nullptr);
    case nlohmann::json::value_t::boolean:
      return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value(json.get<int64_t>());
    // For example, 12 arrives as unsigned and becomes the integer 12, while 18446744073709551615
    // is above the int64_t maximum and is refused.
    case nlohmann::json::value_t::number_unsigned: {
      const auto n = json.get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return InvalidArgument("integer " + std::to_string(n) +
                               " does not fit 64 bits; send it as a double");
      }
      return Value(static_cast<int64_t>(n));
    }
    case nlohmann::json::value_t::number_float:
      return Value(json.get<double>());
    case nlohmann::json::value_t::string:
      return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
      Array array;
      array.reserve(json.size());
      for (const auto& item : json) {
        LV_ASSIGN_OR_RETURN(Value v, DecodeAny(item));
        array.push_back(std::move(v));
      }
      return Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
      // Only a one-key object is a tag; {"$a":1,"$b":2} decodes as a plain two-key map.
      if (json.size() == 1 && IsTagKey(json.begin().key())) {
        return DecodeTagged(json.begin().key(), json.begin().value());
      }
      Map map;
      for (const auto& [key, item] : json.items()) {
        LV_ASSIGN_OR_RETURN(Value v, DecodeAny(item));
        map.emplace(key, std::move(v));
      }
      return Value(std::move(map));
    }
    default:
      return InvalidArgument("unsupported JSON value");
  }
}

// Plain JSON has no literal for NaN or infinity, so those go out tagged; finite doubles go out as
// numbers.
void AppendDouble(std::string& out, double d) {
  if (std::isnan(d)) {
    out += R"({"$double":"NaN"})";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? R"({"$double":"Infinity"})" : R"({"$double":"-Infinity"})";
    return;
  }
  char buffer[32];
  // With no format given, to_chars writes the shortest text that reads back to the same double,
  // such as "1e+300" for 1e300.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), d);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  // For example, 1.0 prints as "1" and -0.0 as "-0", so the check below appends ".0".
  out += text;
  // Keep the double a double for readers that look at the number's form.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

Result<nlohmann::json> ParseJson(std::string_view text) {
  try {
    nlohmann::json::parser_callback_t guard = [](int depth, nlohmann::json::parse_event_t,
                                                 nlohmann::json&) {
      // Throwing stops the parse at the first event past the limit.
      if (depth > limits::kMaxJsonDepth) throw TooDeep{};
      return true;
    };
    return nlohmann::json::parse(text.begin(), text.end(), guard);
  } catch (const TooDeep&) {
    return InvalidArgument("JSON is nested deeper than " + std::to_string(limits::kMaxJsonDepth) +
                           " levels");
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, and numbers such as 1e400 that no double can hold (out_of_range).
    return InvalidArgument(std::string("malformed JSON: ") + e.what());
  }
}

// Depth counts Value levels, not JSON levels: {"$timestamp":5} is one JSON level but a Value of
// depth 0.
Result<Value> DecodeValue(const nlohmann::json& json) {
  LV_ASSIGN_OR_RETURN(Value value, DecodeAny(json));
  if (value.Depth() > limits::kMaxValueDepth) {
    return InvalidArgument("value is nested deeper than " + std::to_string(limits::kMaxValueDepth) +
                           " levels");
  }
  return value;
}

// The top-level object is never read as a tag, so {"$timestamp":5} here is a document with one
// field named "$timestamp"; depth is checked per field.
Result<Map> DecodeFields(const nlohmann::json& json) {
  if (!json.is_object()) return InvalidArgument("document fields must be a JSON object");
  Map fields;
  for (const auto& [key, item] : json.items()) {
    LV_ASSIGN_OR_RETURN(Value v, DecodeValue(item));
    fields.emplace(key, std::move(v));
  }
  return fields;
}

Result<Map> DecodeFieldsText(std::string_view text) {
  LV_ASSIGN_OR_RETURN(nlohmann::json json, ParseJson(text));
  return DecodeFields(json);
}

// Escapes the quote, the backslash and bytes below 0x20. Bytes at 0x80 or above are copied
// unchanged, so multi-byte UTF-8 such as an emoji passes through as it is.
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendFields(std::string& out, const Map& fields) {
  out += '{';
  bool first = true;
  // A Map iterates in key order, so equal field maps always encode to the same text.
  for (const auto& [key, value] : fields) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, key);
    out += ':';
    AppendValue(out, value);
  }
  out += '}';
}

void AppendValue(std::string& out, const Value& value) {
  // The cases follow the alternative order of Value::Storage: 0 null, 1 bool, 2 integer, 3 double,
  // 4 Timestamp, 5 string, 6 Bytes, 7 Array, and the default is Map. Reordering Storage changes
  // this mapping.
  switch (value.storage().index()) {
    case 0:
      out += "null";
      break;
    case 1:
      out += value.boolean() ? "true" : "false";
      break;
    case 2:
      // Integers never get a fraction or exponent, which keeps 1 apart from 1.0 when the text is
      // decoded.
      out += std::to_string(value.integer());
      break;
    case 3:
      AppendDouble(out, value.as_double());
      break;
    case 4:
      out += R"({"$timestamp":)";
      out += std::to_string(value.timestamp().micros);
      out += '}';
      break;
    case 5:
      AppendJsonString(out, value.string());
      break;
    case 6:
      out += R"({"$bytes":)";
      AppendJsonString(out, Base64Encode(value.bytes().data));
      out += '}';
      break;
    case 7: {
      out += '[';
      bool first = true;
      for (const Value& item : value.array()) {
        if (!first) out += ',';
        first = false;
        AppendValue(out, item);
      }
      out += ']';
      break;
    }
    default: {
      const Map& map = value.map();
      // This mirrors the decoder's tag test: a one-key map whose key starts with "$" would read
      // back as a tag. For example, {"$bytes":"x"} is written as {"$map":{"$bytes":"x"}}.
      const bool needs_wrap = map.size() == 1 && IsTagKey(map.begin()->first);
      if (needs_wrap) out += R"({"$map":)";
      AppendFields(out, map);
      if (needs_wrap) out += '}';
    }
  }
}

std::string EncodeValue(const Value& value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

std::string EncodeFields(const Map& fields) {
  std::string out;
  AppendFields(out, fields);
  return out;
}

}  // namespace lyravine
