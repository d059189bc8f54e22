/*
 * Feeds arbitrary bytes to the value codec and to the query decoder, and aborts with the broken
 * check and its input whenever an invariant fails. Both entries first parse the bytes as JSON and
 * return quietly on anything that is not JSON. Refusals by the decoders are fine; what they accept
 * must round-trip exactly or pass validation.
 */
#include "fuzz_entries.h"

#include <compare>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "core/value_codec.h"
#include "http/query_codec.h"
#include "query/query.h"

namespace lyravine::fuzz {
namespace {

// Aborting instead of returning makes libFuzzer record the run as a crash and keep the input that
// caused it.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// Four checks in order: the encoded text parses as JSON, it decodes, the result compares equal,
// and re-encoding gives the same text.
void CheckRoundTrip(const Value& value) {
  const std::string text = EncodeValue(value);
  Result<nlohmann::json> json = ParseJson(text);
  if (!json.ok()) Fail("encoded value is not JSON", text);
  Result<Value> again = DecodeValue(*json);
  if (!again.ok()) Fail("encoded value does not decode", text + "\n" + again.status().ToString());
  if (std::is_neq(Compare(value, *again))) Fail("value changed in a round trip", text);
  if (EncodeValue(*again) != text) Fail("encoding is not stable", text);
}

}  // namespace

void FuzzValueDecoder(std::string_view data) {
  Result<nlohmann::json> json = ParseJson(data);
  if (!json.ok()) return;
  if (Result<Value> value = DecodeValue(*json); value.ok()) CheckRoundTrip(*value);
  if (Result<Map> fields = DecodeFields(*json); fields.ok()) {
    const std::string text = EncodeFields(*fields);
    Result<Map> again = DecodeFieldsText(text);
    if (!again.ok()) Fail("encoded fields do not decode", text);
    if (EncodeFields(*again) != text) Fail("fields changed in a round trip", text);
  }
}

void FuzzQueryParser(std::string_view data) {
  Result<nlohmann::json> json = ParseJson(data);
  if (!json.ok()) return;
  Result<query::Query> query = http::DecodeQuery(*json, "query");
  if (!query.ok()) {
    // Any other code would mean the decoder failed for a reason other than bad input.
    if (query.status().code() != Code::kInvalidArgument) {
      Fail("a refused query must be invalid-argument", query.status().ToString());
    }
    return;
  }
  if (!query::ValidateQuery(*query).ok())
    Fail("an accepted query fails validation", std::string(data));
  // The order every accepted query runs in must be computable without surprises.
  query::EffectiveOrder(*query);
  query::IdDirection(*query);
}

}  // namespace lyravine::fuzz
