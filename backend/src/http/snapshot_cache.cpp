#include "http/snapshot_cache.h"

#include "http/response_codec.h"

namespace lyravine::http {
namespace {

// Inserts between two sweeps; bounds the entries kept for snapshots already released.
constexpr std::size_t kInsertsPerSweep = 256;

}  // namespace

std::shared_ptr<const std::string> SnapshotBodyCache::Get(
    const std::shared_ptr<const docs::Snapshot>& snapshot, const ResourcePath* document_target) {
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(snapshot.get());
    // A live weak pointer to the same address is the same snapshot; an expired one means the
    // address was reused by a new snapshot.
    if (it != entries_.end() && it->second.snapshot.lock() == snapshot) return it->second.body;
  }
  auto body = std::make_shared<const std::string>(EncodeSnapshotBody(*snapshot, document_target));
  std::lock_guard lock(mutex_);
  entries_[snapshot.get()] = Entry{snapshot, body};
  if (++inserts_since_sweep_ >= kInsertsPerSweep) SweepLocked();
  return body;
}

void SnapshotBodyCache::SweepLocked() {
  inserts_since_sweep_ = 0;
  std::erase_if(entries_, [](const auto& item) { return item.second.snapshot.expired(); });
}

}  // namespace lyravine::http
