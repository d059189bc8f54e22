/*
 * Checks the typed JSON form through ParseJson and DecodeValue together. There is a table of texts
 * with their expected values, an encode-decode round trip, and a table of inputs that must fail
 * with invalid-argument.
 */
#include "core/value_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace lyravine {
namespace {

// Chains parsing and decoding, returning the first error of either.
Result<Value> DecodeText(const std::string& text) {
  LV_ASSIGN_OR_RETURN(nlohmann::json json, ParseJson(text));
  return DecodeValue(json);
}

TEST(ValueCodec, DecodesTypedFormsTable) {
  const std::vector<std::pair<std::string, Value>> cases = {
      {"null", nullptr},
      {"true", true},
      {"12", 12},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"1.0", 1.0},
      {"2e3", 2000.0},
      {R"({"$double":"NaN"})", std::numeric_limits<double>::quiet_NaN()},
      {R"({"$double":"-Infinity"})", -std::numeric_limits<double>::infinity()},
      {R"({"$timestamp":1765764576123456})", Timestamp{1765764576123456}},
      {R"({"$bytes":"AAEC"})", Bytes{std::string("\x00\x01\x02", 3)}},
      {R"({"$map":{"$timestamp":5}})", Map{{"$timestamp", 5}}},
      {R"({"a":[1,"x",{"b":null}]})", Map{{"a", Array{1, "x", Map{{"b", nullptr}}}}}},
      {R"({"$a":1,"$b":2})", Map{{"$a", 1}, {"$b", 2}}},
  };
  for (const auto& [text, expected] : cases) {
    auto decoded = DecodeText(text);
    ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.status().ToString();
    // Value equality goes through Compare, where 1 equals 1.0 and NaN equals NaN. The two checks
    // below are therefore what catch a double decoded as an integer or the reverse.
    EXPECT_TRUE(*decoded == expected) << text;
    EXPECT_EQ(decoded->type_order(), expected.type_order()) << text;
    EXPECT_EQ(decoded->is_integer(), expected.is_integer()) << text;
  }
}

TEST(ValueCodec, RoundTripKeepsIntegersApartFromDoubles) {
  const Value value = Map{{"i", 1},
                          {"d", 1.0},
                          {"nan", std::numeric_limits<double>::quiet_NaN()},
                          {"big", 1e300},
                          {"t", Timestamp{-1}},
                          {"s", "quote \" back \\ nl \n ctl \x01 \xF0\x9F\x94\xA5"},
                          {"tag", Map{{"$bytes", "not bytes"}}},
                          {"b", Bytes{std::string("\xFF\x00", 2)}}};
  const std::string text = EncodeValue(value);
  auto decoded = DecodeText(text);
  ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.status().ToString();
  EXPECT_TRUE(*decoded == value) << text;
  EXPECT_TRUE(decoded->map().at("i").is_integer());
  EXPECT_TRUE(decoded->map().at("d").is_double());
  // Re-encoding must give identical text, since keys come out sorted and doubles in shortest form.
  EXPECT_EQ(EncodeValue(*decoded), text);
}

TEST(ValueCodec, RefusesBadInputTable) {
  // 18446744073709551615 is above the int64_t maximum and "\xC3\x28" is ill-formed UTF-8. The two
  // deep inputs fail in DecodeValue's depth check and in ParseJson's nesting guard respectively.
  const std::vector<std::string> bad = {
      "{",
      "[1,]",
      R"({"$unknown":1})",
      R"({"$timestamp":"soon"})",
      R"({"$timestamp":1.5})",
      R"({"$bytes":"***"})",
      R"({"$double":"nan"})",
      "18446744073709551615",
      "\"\xC3\x28\"",
      std::string(30, '[') + std::string(30, ']'),    // deeper than 20 levels of values
      std::string(100, '[') + std::string(100, ']'),  // deeper than the parser allows
  };
  for (const std::string& text : bad) {
    auto decoded = DecodeText(text);
    EXPECT_FALSE(decoded.ok()) << text;
    if (!decoded.ok()) {
      EXPECT_EQ(decoded.status().code(), Code::kInvalidArgument) << text;
    }
  }
}

}  // namespace
}  // namespace lyravine
