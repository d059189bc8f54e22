// The bodies of the fuzz targets, kept apart from libFuzzer's entry point so that the normal
// test run can replay the seed corpus through exactly the same code.
#pragma once

#include <string_view>

namespace lyravine::fuzz {

// Parses `data` as JSON and decodes it as a value and as document fields. A decoded value must
// survive encoding: decoding its text again gives an equal value whose text is the same.
// Aborts on any disagreement.
void FuzzValueDecoder(std::string_view data);

// Parses `data` as JSON and decodes it as a query the way /v1/query does, including
// query::ValidateQuery. Aborts when an accepted query breaks the checks it passed.
void FuzzQueryParser(std::string_view data);

}  // namespace lyravine::fuzz
