// The real disk: the file system through POSIX calls, syncing with fsync.
#pragma once

#include "files/disk.h"

namespace lyravine::files {

class PosixDisk final : public Disk {
 public:
  Status CreateDirectories(const std::filesystem::path& directory) override;
  Result<std::unique_ptr<WritableFile>> NewFile(const std::filesystem::path& file) override;
  Result<std::unique_ptr<WritableFile>> OpenForAppend(const std::filesystem::path& file) override;
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status SyncDirectory(const std::filesystem::path& directory) override;
  Status Remove(const std::filesystem::path& file) override;
  Result<FileDescriptor> OpenForRead(const std::filesystem::path& file) override;
  std::optional<uint64_t> FileSize(const std::filesystem::path& file) override;
  std::vector<std::string> ListFiles(const std::filesystem::path& directory) override;
};

// The one real disk, for stores that are given none.
Disk& SystemDisk();

}  // namespace lyravine::files
