// The bytes of objects on disk. Layout under <data>/objects/: one file per stored object, named
// by a random id (never by the user's path); "tmp/" for simple uploads being written; "uploads/"
// for the bytes of unfinished resumable uploads. Every step that must survive a power loss is
// followed by a sync of the file or of its directory (see disk.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "files/disk.h"

namespace lyravine::files {

class ObjectDisk {
 public:
  // Creates the directories when missing, durably. `disk` must outlive the result.
  static Result<ObjectDisk> Open(Disk& disk, const std::filesystem::path& data_dir);

  std::filesystem::path ObjectFile(std::string_view file_id) const;
  std::filesystem::path TempFile(std::string_view name) const;
  std::filesystem::path UploadFile(std::string_view session_id) const;

  // Writes `data` to a new file and syncs its bytes; Publish makes its name durable.
  Status WriteDurably(const std::filesystem::path& file, std::string_view data) const;
  // Appends `data` when the file holds exactly `offset` bytes (creating it when missing), then
  // syncs it, and its directory too when `offset` is 0; failed-precondition naming the stored
  // size otherwise.
  Status AppendAt(const std::filesystem::path& file, uint64_t offset, std::string_view data) const;
  // The file's size; nullopt when it does not exist.
  std::optional<uint64_t> SizeOf(const std::filesystem::path& file) const;
  // The hex SHA-256 of a file, read in pieces.
  Result<std::string> HashFile(const std::filesystem::path& file) const;
  // Moves a finished file to objects/<file_id> and makes the move durable.
  Status Publish(const std::filesystem::path& from, std::string_view file_id) const;
  Result<FileDescriptor> OpenForRead(const std::filesystem::path& file) const;
  // Removes a file; a missing file is fine. A file that cannot be removed is left for the next
  // start, which removes every file no record or session refers to.
  void Remove(const std::filesystem::path& file) const;

  // The names of the stored object files, of the temporary files and of the upload files.
  std::vector<std::string> ObjectFiles() const;
  std::vector<std::string> TempFiles() const;
  std::vector<std::string> UploadFiles() const;

 private:
  ObjectDisk(Disk& disk, std::filesystem::path root) : disk_(&disk), root_(std::move(root)) {}

  Disk* disk_;
  std::filesystem::path root_;
};

// A fresh random name for a file or a session: 32 lowercase hex digits.
std::string NewFileId();
// A fresh download token: 32 random bytes as unpadded base64url, usable in a URL as it is.
std::string NewDownloadToken();

}  // namespace lyravine::files
