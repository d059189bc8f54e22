// Serving the whole compiled-in client through the asset store (path lookup, Brotli decoding
// and the content type, as the scheme handler does) against plain Brotli decoding of the same
// compressed bytes into buffers of the known size.
#include <brotli/decode.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_serving.h"
#include "asset_store.h"
#include "report.h"

namespace lyravine::bench {
namespace {

constexpr int kRounds = 9;
constexpr int kPassesPerRound = 50;
constexpr double kGoalRatio = 1.2;

using host::AssetEntry;
using host::AssetStore;

// Milliseconds of one pass over every asset, the median of kRounds rounds.
template <typename Pass>
double MedianPassMs(Pass pass) {
  std::vector<double> samples;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPassesPerRound; ++i) pass();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    samples.push_back(took.count() / kPassesPerRound);
  }
  return Percentile(samples, 50);
}

std::size_t ServeAll(const AssetStore& store, std::span<const AssetEntry> entries) {
  std::size_t bytes = 0;
  for (const AssetEntry& entry : entries) {
    auto served = host::ServeAsset(store, entry.path);
    if (!served.ok() || served->key != entry.path) {
      throw std::runtime_error("the store did not serve " + std::string(entry.path));
    }
    bytes += served->bytes.size();
  }
  return bytes;
}

std::size_t DecodeAll(std::span<const AssetEntry> entries) {
  std::size_t bytes = 0;
  for (const AssetEntry& entry : entries) {
    std::string out(entry.size, '\0');
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(entry.compressed_size, entry.compressed, &size,
                                reinterpret_cast<std::uint8_t*>(out.data())) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
      throw std::runtime_error("Brotli could not decode " + std::string(entry.path));
    }
    bytes += size;
  }
  return bytes;
}

}  // namespace

void RunAssetServingBenchmark() {
  const std::span<const AssetEntry> entries = host::CompiledInAssets();
  const AssetStore store(entries);
  std::size_t served = 0;
  std::size_t decoded = 0;
  const double store_ms = MedianPassMs([&] { served = ServeAll(store, entries); });
  const double brotli_ms = MedianPassMs([&] { decoded = DecodeAll(entries); });
  if (served != decoded) throw std::runtime_error("the store and Brotli disagree on the bytes");
  const double ratio = store_ms / brotli_ms;
  Report("serve all " + std::to_string(entries.size()) + " assets (" +
             std::to_string(served / 1024) + " KiB) via the store",
         store_ms, "ms", "plain Brotli decoding", brotli_ms, "ms", ratio,
         "ratio <= 1.2 (" + std::string(ratio <= kGoalRatio ? "met" : "missed") + ")");
}

}  // namespace lyravine::bench
