#include "asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace lyravine::host {

const AssetEntry* AssetStore::Find(std::string_view path) const {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), path,
      [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

Result<std::string> Decompress(const AssetEntry& entry) {
  // The recorded size bounds the output, so a corrupt entry cannot grow without limit; one
  // spare byte shows when the stream would produce more than was recorded.
  std::string out(entry.size + 1, '\0');
  std::size_t out_size = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.compressed_size, entry.compressed, &out_size,
                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.size) {
    return Internal("asset " + std::string(entry.path) + " does not decompress");
  }
  out.resize(out_size);
  return out;
}

}  // namespace lyravine::host
