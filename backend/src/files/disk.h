// The file operations of the object store, behind an interface so that tests can put a disk
// that loses power under the store (files/testing/power_loss_disk.h).
//
// Durability follows POSIX: bytes written to a file are durable only once the file is synced,
// and a name (a file created, renamed into or out of a directory, or removed) only once the
// directory that holds it is synced. Until then a power loss may drop them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "files/file_descriptor.h"

namespace lyravine::files {

// A file open for appending. Not thread-safe; closed when destroyed.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // The bytes the file holds, synced or not.
  virtual Result<uint64_t> Size() = 0;
  // Adds `data` at the end of the file.
  virtual Status Append(std::string_view data) = 0;
  // Makes the file's bytes durable; its name is the directory's business (Disk::SyncDirectory).
  virtual Status Sync() = 0;
};

// Thread-safe. Errors are internal, with the path and the system's reason, unless noted.
class Disk {
 public:
  virtual ~Disk() = default;

  // Creates `directory` and its missing parents; an existing directory is fine.
  virtual Status CreateDirectories(const std::filesystem::path& directory) = 0;
  // Creates `file`, which must not exist, empty and open for appending.
  virtual Result<std::unique_ptr<WritableFile>> NewFile(const std::filesystem::path& file) = 0;
  // Opens `file` for appending, creating it empty when it does not exist.
  virtual Result<std::unique_ptr<WritableFile>> OpenForAppend(
      const std::filesystem::path& file) = 0;
  // Moves the file `from` to `to`, replacing a file there.
  virtual Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Makes the names in `directory` durable as they are now.
  virtual Status SyncDirectory(const std::filesystem::path& directory) = 0;
  // Removes `file`; a missing file is fine.
  virtual Status Remove(const std::filesystem::path& file) = 0;
  // Opens `file` for reading.
  virtual Result<FileDescriptor> OpenForRead(const std::filesystem::path& file) = 0;
  // The size of `file`; nullopt when it does not exist or cannot be examined.
  virtual std::optional<uint64_t> FileSize(const std::filesystem::path& file) = 0;
  // The names of the regular files in `directory`; none when it cannot be read.
  virtual std::vector<std::string> ListFiles(const std::filesystem::path& directory) = 0;
};

}  // namespace lyravine::files
