// Encoded snapshot bodies shared by every listener that receives the same Snapshot object, so
// that a commit fanned out to many sessions is encoded once.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/resource_path.h"
#include "docs/database.h"

namespace lyravine::http {

class SnapshotBodyCache {
 public:
  // The body of `snapshot` as EncodeSnapshotBody writes it; encodes it on first use. Safe from
  // any thread. The bodies of one snapshot for different targets are never mixed, because a
  // Snapshot object belongs to one target.
  std::shared_ptr<const std::string> Get(const std::shared_ptr<const docs::Snapshot>& snapshot,
                                         const ResourcePath* document_target);

 private:
  struct Entry {
    std::weak_ptr<const docs::Snapshot> snapshot;
    std::shared_ptr<const std::string> body;
  };

  // Drops the entries of snapshots nobody holds any more.
  // REQUIRES: mutex_ held.
  void SweepLocked();

  std::mutex mutex_;
  std::unordered_map<const docs::Snapshot*, Entry> entries_;  // GUARDED_BY(mutex_)
  std::size_t inserts_since_sweep_ = 0;                       // GUARDED_BY(mutex_)
};

}  // namespace lyravine::http
