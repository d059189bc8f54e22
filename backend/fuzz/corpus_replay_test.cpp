// Replays every seed of the fuzz corpus through the fuzz bodies, so that the normal test run
// catches a regression on any input the fuzzers were given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_entries.h"

namespace lyravine::fuzz {
namespace {

using Entry = void (*)(std::string_view);

std::size_t ReplayCorpus(const std::string& target, Entry entry) {
  const std::filesystem::path dir = std::filesystem::path(LYRAVINE_FUZZ_CORPUS_DIR) / target;
  std::size_t count = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    SCOPED_TRACE(file.path().string());
    entry(data.str());
    ++count;
  }
  return count;
}

TEST(FuzzCorpusTest, ValueDecoderSeedsPass) {
  EXPECT_GT(ReplayCorpus("fuzz_value_decoder", &FuzzValueDecoder), 10u);
}

TEST(FuzzCorpusTest, QueryParserSeedsPass) {
  EXPECT_GT(ReplayCorpus("fuzz_query_parser", &FuzzQueryParser), 10u);
}

}  // namespace
}  // namespace lyravine::fuzz
