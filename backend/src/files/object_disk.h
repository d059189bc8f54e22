// The bytes of objects on disk. Layout under <data>/objects/: one file per stored object, named
// by a random id (never by the user's path); "tmp/" for simple uploads being written; "uploads/"
// for the bytes of unfinished resumable uploads. Every step that must survive a crash is
// followed by fsync of the file or of its directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace lyravine::files {

// An open file descriptor, closed when destroyed.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Gives up ownership; the caller closes the result.
  int Release();

 private:
  int fd_;
};

class ObjectDisk {
 public:
  // Creates the directories when missing.
  static Result<ObjectDisk> Open(const std::filesystem::path& data_dir);

  std::filesystem::path ObjectFile(std::string_view file_id) const;
  std::filesystem::path TempFile(std::string_view name) const;
  std::filesystem::path UploadFile(std::string_view session_id) const;

  // Writes `data` to a new file and fsyncs it.
  static Status WriteDurably(const std::filesystem::path& file, std::string_view data);
  // Appends `data` when the file holds exactly `offset` bytes, then fsyncs; failed-precondition
  // naming the stored size otherwise.
  static Status AppendAt(const std::filesystem::path& file, uint64_t offset, std::string_view data);
  // The file's size; 0 when it does not exist.
  static uint64_t SizeOf(const std::filesystem::path& file);
  // The hex SHA-256 of a file, read in pieces.
  static Result<std::string> HashFile(const std::filesystem::path& file);
  // Moves a finished file to objects/<file_id> and makes the move durable.
  Status Publish(const std::filesystem::path& from, std::string_view file_id) const;
  static Result<FileDescriptor> OpenForRead(const std::filesystem::path& file);
  // Removes a file; a missing file is fine.
  static void Remove(const std::filesystem::path& file);

  // The names of the stored object files, of the temporary files and of the upload files.
  std::vector<std::string> ObjectFiles() const;
  std::vector<std::string> TempFiles() const;
  std::vector<std::string> UploadFiles() const;

 private:
  explicit ObjectDisk(std::filesystem::path root) : root_(std::move(root)) {}

  std::filesystem::path root_;
};

// A fresh random name for a file or a session: 32 lowercase hex digits.
std::string NewFileId();
// A fresh download token: 32 random bytes as unpadded base64url, usable in a URL as it is.
std::string NewDownloadToken();

}  // namespace lyravine::files
