// A small asset store built in memory for tests, compressed with the same Brotli encoder as
// the build tool.
#pragma once

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "asset_store.h"

namespace lyravine::host::testing {

class AssetFixture {
 public:
  AssetFixture(std::initializer_list<std::pair<std::string, std::string>> list) {
    std::vector<std::pair<std::string, std::string>> files(list);
    std::sort(files.begin(), files.end());
    for (auto& [path, bytes] : files) {
      paths_.push_back(path);
      std::string& compressed =
          compressed_.emplace_back(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
      std::size_t size = compressed.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            &size, reinterpret_cast<std::uint8_t*>(compressed.data()));
      compressed.resize(size);
      entries_.push_back({paths_.back(), reinterpret_cast<const unsigned char*>(compressed.data()),
                          compressed.size(), bytes.size()});
    }
  }

  // Entries point into the fixture's own strings, so it is never copied.
  AssetFixture(const AssetFixture&) = delete;
  AssetFixture& operator=(const AssetFixture&) = delete;

  AssetStore store() const { return AssetStore(entries_); }
  std::vector<AssetEntry>& entries() { return entries_; }

 private:
  // Deques keep the strings in place while entries point into them.
  std::deque<std::string> paths_;
  std::deque<std::string> compressed_;
  std::vector<AssetEntry> entries_;
};

}  // namespace lyravine::host::testing
