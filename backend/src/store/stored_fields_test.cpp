/*
 * Tests that DecodeStoredFields gives exactly the general decoder's answer, and that
 * EncodeFieldsOver gives exactly a fresh encoding. A fixed table covers every encoded type,
 * whitespace, escapes, number limits, malformed input and nesting depth. Random values then check
 * that all text the encoder writes goes through the direct parser and reads back to the same
 * bytes. EncodeFieldsOver is checked against changes that value equality misses and against old
 * text the encoder did not write.
 */
#include "store/stored_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/value_codec.h"

namespace lyravine::store {
namespace {

// The encoding tells integers from doubles and -0.0 from 0.0, which value equality does not.
void ExpectSameAsGeneralDecoder(const std::string& text) {
  // Only the first 200 characters are traced, so failures on deeply nested or long random texts
  // stay readable.
  SCOPED_TRACE(text.substr(0, 200));
  const Result<Map> fast = DecodeStoredFields(text);
  const Result<Map> general = DecodeFieldsText(text);
  // This stops before a failed Result is dereferenced. The status printed is the one that is not
  // ok.
  ASSERT_EQ(fast.ok(), general.ok())
      << (general.ok() ? fast.status() : general.status()).ToString();
  if (fast.ok()) {
    // Re-encoding compares the two maps by their text, so an integer read as a double, or -0.0
    // read as 0.0, fails here.
    EXPECT_EQ(EncodeFields(*fast), EncodeFields(*general));
  } else {
    // On failure the two sides must give the same message, not merely both fail.
    EXPECT_EQ(fast.status().message(), general.status().message());
  }
}

// Nested(2) is {"a":[[1]]}: one field holding `levels` nested arrays around a 1.
std::string Nested(int levels) {
  return R"({"a":)" + std::string(static_cast<std::size_t>(levels), '[') + "1" +
         std::string(static_cast<std::size_t>(levels), ']') + "}";
}

// Each text must get the same result from both paths, whether the direct parser handles it or
// hands it to DecodeFieldsText.
TEST(StoredFields, AnswersAsTheGeneralDecoderTable) {
  const std::vector<std::string> texts = {
      R"({})",
      R"({"a":1,"b":1.5,"c":"x","d":[1,2,{"e":null}],"t":true,"f":false})",
      R"({"ts":{"$timestamp":-5},"by":{"$bytes":"AAE="},"nan":{"$double":"NaN"}})",
      R"({"inf":{"$double":"Infinity"},"ninf":{"$double":"-Infinity"},"d":{"$double":1}})",
      R"({"m":{"$map":{"$x":1}},"empty":{"$map":{}},"n":{"$map":{"$map":{"a":1}}}})",
      R"({"$timestamp":5,"$map":{"$x":1}})",
      " \t\n{ \"a\" : [ 1 , 2 , { } , [ ] ] , \"b\" : -0 } \r\n",
      R"({"s":"a\"b\\c\/d\b\f\n\r\t\u0000\u00e9\u20AC\ud83d\ude00"})",
      "{\"s\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"}",
      R"({"n":[-0,-0.0,0.1e1,1E+2,2e-3,9223372036854775807,-9223372036854775808]})",
      R"({"big":18446744073709551616,"tiny":1e-400})",
      R"({"a":1,"a":2})",
      R"({"a":{"$map":{"x":1},"b":2}})",
      R"({"a":{"$map":{"$x":1},"b":2}})",
      R"({"a":{"$nope":1}})",
      R"({"a":{"$timestamp":1.5}})",
      R"({"a":{"$timestamp":9223372036854775808}})",
      R"({"a":{"$bytes":"!!"}})",
      R"({"a":{"$map":1}})",
      R"({"a":{"$double":"nan"}})",
      R"({"a":9223372036854775808})",
      R"({"a":-9223372036854775809})",
      R"({"a":1e400})",
      R"({"a":01})",
      R"({"a":1.})",
      R"({"a":.5})",
      R"({"a":-})",
      R"({"a":"\ud800"})",
      R"({"a":"\udc00"})",
      R"({"a":"\x"})",
      "{\"a\":\"\xC0\x80\"}",
      "{\"a\":\"\xED\xA0\x80\"}",
      "{\"a\":\"\xF4\x90\x80\x80\"}",
      "{\"a\":\"\xE2\x82\"}",
      "{\"a\":\"tab\there\"}",
      R"({"a":tru})",
      R"({"a":nul})",
      R"([1])",
      R"("text")",
      R"({"a":1} x)",
      R"({"a":1,})",
      R"({"a" 1})",
      R"({"a":1)",
      R"({a:1})",
      "",
      Nested(20),
      Nested(21),
      Nested(70),
  };
  // The table mixes accepted and rejected texts. Agreement is checked per text, not whether it
  // succeeds.
  for (const std::string& text : texts) ExpectSameAsGeneralDecoder(text);
}

// Random values of every type, nested a few levels, with the strings and numbers that are hard
// to write and read back.
class RandomValues {
 public:
  // The seed is fixed so that a failing round reproduces.
  explicit RandomValues(uint32_t seed) : random_(seed) {}

  Value Make(int depth) {
    // Below depth 3, Pick(10) can reach case 8 (array) and the default (map). From depth 4 on,
    // Pick(8) leaves only scalars, so nesting stops there.
    switch (Pick(depth > 3 ? 8 : 10)) {
      case 0:
        return nullptr;
      case 1:
        return Pick(2) == 0;
      case 2: {
        static const std::vector<int64_t> kIntegers = {
            0, -1, 1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
        // Half come from the extremes, half from one 32-bit draw, which lands in [0, 2^32).
        return Pick(2) == 0 ? kIntegers[Pick(static_cast<int>(kIntegers.size()))]
                            : static_cast<int64_t>(random_());
      }
      case 3: {
        static const std::vector<double> kDoubles = {0.0,
                                                     -0.0,
                                                     0.1,
                                                     1e300,
                                                     -2.5e-300,
                                                     5e-324,
                                                     std::numeric_limits<double>::quiet_NaN(),
                                                     std::numeric_limits<double>::infinity(),
                                                     -std::numeric_limits<double>::infinity()};
        // ldexp scales a 32-bit draw by 2^-100 to 2^99, giving doubles with fractional parts as
        // well as large magnitudes.
        return Pick(2) == 0 ? kDoubles[Pick(static_cast<int>(kDoubles.size()))]
                            : std::ldexp(static_cast<double>(random_()), Pick(200) - 100);
      }
      case 4:
        // Timestamps range over [-2^31, 2^31), so negative ones are covered.
        return Timestamp{static_cast<int64_t>(random_()) - (int64_t{1} << 31)};
      case 5:
        return Text();
      case 6:
        // Bytes are built from the same pieces, so they include NUL and non-ASCII bytes.
        return Bytes{Text()};
      case 7:
        return Text();
      case 8: {
        Array array;
        // Pick(5) gives 0 to 4 elements, so empty arrays occur.
        for (int i = Pick(5); i > 0; --i) array.push_back(Make(depth + 1));
        return array;
      }
      default: {
        Map map;
        // insert_or_assign lets repeated keys collapse, so a map can hold fewer entries than were
        // drawn, or none.
        for (int i = Pick(4); i > 0; --i) map.insert_or_assign(Text(), Make(depth + 1));
        return map;
      }
    }
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  std::string Text() {
    // The pieces cover escaped characters, control bytes, NUL, DEL, 2-, 3- and 4-byte UTF-8, and
    // "$" and "$map", which look like the encoding's own tags.
    static const std::vector<std::string> kPieces = {"a",
                                                     "$",
                                                     "$map",
                                                     "\"",
                                                     "\\",
                                                     "/",
                                                     "\n",
                                                     std::string(1, '\0'),
                                                     "\x1f",
                                                     "\x7f",
                                                     "\xC3\xA9",
                                                     "\xE2\x82\xAC",
                                                     "\xF0\x9F\x98\x80",
                                                     " ",
                                                     "."};
    std::string text;
    // Joins 0 to 5 pieces, so the empty string occurs too.
    for (int i = Pick(6); i > 0; --i) text += kPieces[Pick(static_cast<int>(kPieces.size()))];
    return text;
  }

  std::mt19937 random_;
};

TEST(StoredFields, ReadsEverythingTheEncoderWritesDirectly) {
  RandomValues values(20251215);
  for (int round = 0; round < 2000; ++round) {
    Map fields;
    // round % 5 gives 1 to 5 top-level fields, named f0 up to f4.
    for (int i = round % 5; i >= 0; --i) {
      fields.insert_or_assign("f" + std::to_string(i), values.Make(0));
    }
    const std::string text = EncodeFields(fields);
    const std::optional<Map> direct = ParseFieldsDirectly(text);
    // The fallback must never be needed for the encoder's own output.
    ASSERT_TRUE(direct.has_value()) << text;
    // Reading back must reproduce the encoder's text byte for byte.
    EXPECT_EQ(EncodeFields(*direct), text);
    ExpectSameAsGeneralDecoder(text);
  }
}

TEST(StoredFields, EncodingOverStoredTextEqualsAFreshEncoding) {
  RandomValues values(20251216);
  // Each field here has a counterpart in `subtle` whose value is equal but whose encoding differs.
  const Map fixed = {{"i", 1},
                     {"z", 0.0},
                     {"nan", std::numeric_limits<double>::quiet_NaN()},
                     {"a", Array{1, 2}},
                     {"m", Map{{"$x", 1}}}};
  // Changes that value equality misses but the text does not.
  const std::vector<std::pair<std::string, Value>> subtle = {
      {"i", 1.0}, {"z", -0.0}, {"a", Array{1.0, 2}}, {"m", Map{{"$x", 1.0}}}, {"i", 1}};
  // Each case swaps one field. The last case, {"i", 1}, leaves the document as it was, so every
  // field's old text may be copied.
  for (const auto& [name, value] : subtle) {
    Map changed = fixed;
    changed[name] = value;
    // A copied field would keep the old text, so each swap must be seen by type and bits, not by
    // value equality.
    EXPECT_EQ(EncodeFieldsOver(changed, fixed, EncodeFields(fixed)), EncodeFields(changed)) << name;
  }
  for (int round = 0; round < 1000; ++round) {
    Map old_fields;
    // The old document has f0 up to f(round % 6), 1 to 6 fields.
    for (int i = round % 6; i >= 0; --i) old_fields["f" + std::to_string(i)] = values.Make(0);
    Map fields = old_fields;
    // The field named here may already exist or may be new. For round 6, only f0 exists and f2 is
    // added. Rounds where none of the three edits apply leave the document unchanged.
    if (round % 3 == 0) fields["f" + std::to_string(round % 4)] = values.Make(0);
    if (round % 5 == 0) fields.erase("f0");
    if (round % 7 == 0) fields["g"] = values.Make(0);
    const std::string expected = EncodeFields(fields);
    // The same old fields are given each time. Only the old text varies across the three checks.
    EXPECT_EQ(EncodeFieldsOver(fields, old_fields, EncodeFields(old_fields)), expected);
    // Text that the encoder did not write is not reused.
    EXPECT_EQ(EncodeFieldsOver(fields, old_fields, " " + EncodeFields(old_fields)), expected);
    // This text is the encoder's own output, but for other fields, so nothing in it may stand in
    // for old_fields.
    EXPECT_EQ(EncodeFieldsOver(fields, old_fields, R"({"other":1})"), expected);
  }
}

}  // namespace
}  // namespace lyravine::store
