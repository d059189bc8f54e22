// The client's files compiled into the host: a table sorted by absolute path, each entry
// holding the Brotli-compressed bytes and the size they decompress to.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "host_result.h"

namespace lyravine::host {

struct AssetEntry {
  std::string_view path;  // absolute, e.g. "/index.html"
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t size;  // after decompression
};

// The table generated at build time from the client build, sorted by `path`.
std::span<const AssetEntry> CompiledInAssets();

class AssetStore {
 public:
  // `entries` must be sorted by path without duplicates and outlive the store.
  explicit AssetStore(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The entry whose path equals `path` exactly, or nullptr.
  const AssetEntry* Find(std::string_view path) const;

  std::size_t size() const { return entries_.size(); }

 private:
  std::span<const AssetEntry> entries_;
};

// The entry's original bytes. Internal when the bytes are not valid Brotli or do not
// decompress to exactly the recorded size.
Result<std::string> Decompress(const AssetEntry& entry);

}  // namespace lyravine::host
