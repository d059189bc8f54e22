// The case tables the service's and the client's tests share (test-support/fixtures/).
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace lyravine::testing {

// The "cases" of test-support/fixtures/{name}; an empty list when the file cannot be read.
inline nlohmann::json SharedCases(const std::string& name) {
  std::ifstream file(std::string(LYRAVINE_TEST_FIXTURES) + "/" + name);
  if (!file) return nlohmann::json::array();
  return nlohmann::json::parse(file)["cases"];
}

}  // namespace lyravine::testing
