// libFuzzer entry point: typed JSON values and document fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lyravine::fuzz::FuzzValueDecoder(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
