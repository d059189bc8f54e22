// A disk that loses power on demand, for tests of what survives a power cut. SIGKILL keeps the
// page cache, so only a disk that forgets what was never synced shows a missing sync.
//
// It works on a real directory (reads and descriptors behave as usual) and keeps beside it what
// was made durable: each file's bytes at its last sync, each directory's names at its last sync.
// A power loss brings the directory back to exactly that: unsynced bytes, and names created,
// renamed or removed in a directory that was not synced since, are gone. Entries under the root
// that never went through this disk (another component's files) are left alone; everything it
// found already there counts as durable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/disk.h"
#include "files/posix_disk.h"

namespace lyravine::files {

// Thrown by every call of the disk once power is lost. The machine stops where it stands, so no
// error path of the caller may run after the loss; catch it in the test around the operation.
class PowerLost : public std::exception {
 public:
  const char* what() const noexcept override { return "power lost"; }
};

class PowerLossDisk final : public Disk {
 public:
  // Tracks `root` and everything made below it through this disk.
  explicit PowerLossDisk(const std::filesystem::path& root);
  PowerLossDisk(const PowerLossDisk&) = delete;
  PowerLossDisk& operator=(const PowerLossDisk&) = delete;

  // Loses power when the call numbered `step` starts (counting from 0 at this call): that call
  // and all later ones throw PowerLost instead of doing anything.
  void LosePowerAtStep(std::size_t step);
  // The calls made since the last LosePowerAtStep or Restart, each call of a WritableFile too.
  std::size_t steps() const;
  // Loses power now unless it already was, brings the directory back to what was durable and
  // powers on. Whoever used the disk must be gone (no open WritableFile). Internal when the
  // real directory cannot be rewritten.
  Status Restart();

  Status CreateDirectories(const std::filesystem::path& directory) override;
  Result<std::unique_ptr<WritableFile>> NewFile(const std::filesystem::path& file) override;
  Result<std::unique_ptr<WritableFile>> OpenForAppend(const std::filesystem::path& file) override;
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status SyncDirectory(const std::filesystem::path& directory) override;
  Status Remove(const std::filesystem::path& file) override;
  Result<FileDescriptor> OpenForRead(const std::filesystem::path& file) override;
  std::optional<uint64_t> FileSize(const std::filesystem::path& file) override;
  std::vector<std::string> ListFiles(const std::filesystem::path& directory) override;

 private:
  class File;
  using NodeId = uint64_t;
  // A file or a directory, however many names it has.
  struct Node {
    bool directory = false;
    std::string bytes;                           // a file's bytes now
    std::string synced_bytes;                    // a file's bytes at its last sync
    std::map<std::string, NodeId> synced_names;  // a directory's names at its last sync
  };

  // Counts a call; throws PowerLost when power is or goes off. REQUIRES: mutex_ held.
  void Step();
  // The node named `path`; one found on the real disk without having gone through here is
  // taken in as durable. REQUIRES: mutex_ held.
  Result<NodeId> NodeAt(const std::filesystem::path& path);
  NodeId NewNode(bool directory);
  // The durable names below the root, each with its node, parents before children.
  std::map<std::filesystem::path, NodeId> DurableNames() const;
  // Rewrites the real directory from the durable names. REQUIRES: mutex_ held.
  Status Materialise(const std::map<std::filesystem::path, NodeId>& durable);

  mutable std::mutex mutex_;
  const std::filesystem::path root_;
  PosixDisk real_;
  std::map<NodeId, Node> nodes_;                  // guarded by mutex_
  std::map<std::filesystem::path, NodeId> live_;  // current names; guarded by mutex_
  NodeId next_id_ = 0;                            // guarded by mutex_
  std::size_t steps_ = 0;                         // guarded by mutex_
  std::optional<std::size_t> loss_step_;          // guarded by mutex_
  bool powered_ = true;                           // guarded by mutex_
};

}  // namespace lyravine::files
