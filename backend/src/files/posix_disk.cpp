/*
 * Implements the Disk interface with POSIX calls on file descriptors. OpenWritable opens a file
 * write-only in append mode with owner-only permissions and wraps the descriptor in PosixFile,
 * whose Size, Append and Sync all act on that descriptor. NewFile and OpenForAppend differ only in
 * the creation flags they pass. Every failure becomes an Internal status built by IoError from
 * errno, so IoError has to run straight after the failing call, before anything else can change
 * errno. SystemDisk hands out one shared PosixDisk.
 */
#include "files/posix_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

// Builds a message such as "cannot write <path>: <strerror text>", reading errno at the moment it
// is called.
Status IoError(std::string_view what, const fs::path& file) {
  return Internal(std::string(what) + " " + file.string() + ": " + std::strerror(errno));
}

class PosixFile final : public WritableFile {
 public:
  PosixFile(FileDescriptor fd, fs::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

  // Asks fstat on the open descriptor, so the size counts every appended byte, synced or not.
  Result<uint64_t> Size() override {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return IoError("cannot stat", path_);
    return static_cast<uint64_t>(info.st_size);
  }

  Status Append(std::string_view data) override {
    // write may accept fewer bytes than asked, so the loop drops what was written and retries with
    // the rest; an empty `data` returns Ok without any write call.
    while (!data.empty()) {
      const ssize_t written = ::write(fd_.get(), data.data(), data.size());
      if (written < 0) {
        // A write interrupted by a signal before it wrote anything is retried rather than
        // reported.
        if (errno == EINTR) continue;
        return IoError("cannot write", path_);
      }
      data.remove_prefix(static_cast<std::size_t>(written));
    }
    return Status::Ok();
  }

  Status Sync() override {
    // fsync makes the file's bytes durable; its name in the directory becomes durable only through
    // SyncDirectory on the parent.
    if (::fsync(fd_.get()) != 0) return IoError("cannot fsync", path_);
    return Status::Ok();
  }

 private:
  FileDescriptor fd_;
  fs::path path_;
};

Result<std::unique_ptr<WritableFile>> OpenWritable(const fs::path& file, int flags) {
  // O_APPEND puts every write at the current end, O_CLOEXEC keeps the descriptor out of exec'd
  // children, and mode 0600 applies only when O_CREAT actually creates the file.
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | flags, 0600));
  if (fd.get() < 0) return IoError("cannot open", file);
  return std::unique_ptr<WritableFile>(std::make_unique<PosixFile>(std::move(fd), file));
}

}  // namespace

Status PosixDisk::CreateDirectories(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return Internal("cannot create " + directory.string() + ": " + error.message());
  return Status::Ok();
}

Result<std::unique_ptr<WritableFile>> PosixDisk::NewFile(const fs::path& file) {
  // O_EXCL makes the open fail when the file already exists, so NewFile never reuses or truncates
  // an existing file.
  return OpenWritable(file, O_CREAT | O_EXCL);
}

Result<std::unique_ptr<WritableFile>> PosixDisk::OpenForAppend(const fs::path& file) {
  // Creates the file when it is absent; otherwise its bytes stay and new writes follow them.
  return OpenWritable(file, O_CREAT);
}

Status PosixDisk::Rename(const fs::path& from, const fs::path& to) {
  // rename replaces an existing `to` in one step; the error message names only `from`.
  if (::rename(from.c_str(), to.c_str()) != 0) return IoError("cannot move", from);
  return Status::Ok();
}

Status PosixDisk::SyncDirectory(const fs::path& directory) {
  // O_DIRECTORY makes the open fail for anything but a directory; fsync on it persists the entries
  // created, renamed or removed in it.
  FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return IoError("cannot open", directory);
  if (::fsync(fd.get()) != 0) return IoError("cannot fsync", directory);
  return Status::Ok();
}

Status PosixDisk::Remove(const fs::path& file) {
  // A file that is already gone counts as removed, so removing twice succeeds.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return IoError("cannot remove", file);
  return Status::Ok();
}

Result<FileDescriptor> PosixDisk::OpenForRead(const fs::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return IoError("cannot open", file);
  return fd;
}

std::optional<uint64_t> PosixDisk::FileSize(const fs::path& file) {
  struct stat info {};
  // Any stat failure, not only absence, gives nullopt.
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::vector<std::string> PosixDisk::ListFiles(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep failures from throwing: a missing or unreadable directory yields
  // an empty list, and entries whose type cannot be read are skipped. Only regular files are
  // listed, by bare file name, in iteration order.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  }
  return names;
}

Disk& SystemDisk() {
  // A function-local static is built on first use, and its initialisation is thread-safe.
  static PosixDisk disk;
  return disk;
}

}  // namespace lyravine::files
