#include "files/object_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/base64.h"
#include "core/random.h"
#include "files/sha256.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileIdBytes = 16;
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kReadChunkBytes = std::size_t{1} << 20;

Status IoError(std::string_view what, const fs::path& file) {
  return Internal(std::string(what) + " " + file.string() + ": " + std::strerror(errno));
}

Status WriteAll(int fd, std::string_view data, const fs::path& file) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoError("cannot write", file);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return IoError("cannot fsync", file);
  return Status::Ok();
}

Status SyncDirectory(const fs::path& directory) {
  FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return IoError("cannot open", directory);
  if (::fsync(fd.get()) != 0) return IoError("cannot fsync", directory);
  return Status::Ok();
}

std::vector<std::string> RegularFiles(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<ObjectDisk> ObjectDisk::Open(const fs::path& data_dir) {
  const fs::path root = data_dir / "objects";
  for (const fs::path& directory : {root, root / "tmp", root / "uploads"}) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return Internal("cannot create " + directory.string() + ": " + error.message());
  }
  return ObjectDisk(root);
}

fs::path ObjectDisk::ObjectFile(std::string_view file_id) const { return root_ / file_id; }
fs::path ObjectDisk::TempFile(std::string_view name) const { return root_ / "tmp" / name; }
fs::path ObjectDisk::UploadFile(std::string_view session_id) const {
  return root_ / "uploads" / session_id;
}

Status ObjectDisk::WriteDurably(const fs::path& file, std::string_view data) {
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return IoError("cannot create", file);
  return WriteAll(fd.get(), data, file);
}

Status ObjectDisk::AppendAt(const fs::path& file, uint64_t offset, std::string_view data) {
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (fd.get() < 0) return IoError("cannot open", file);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return IoError("cannot stat", file);
  if (static_cast<uint64_t>(info.st_size) != offset) {
    return FailedPrecondition("the upload holds " + std::to_string(info.st_size) +
                              " bytes; send the chunk that starts there");
  }
  return WriteAll(fd.get(), data, file);
}

uint64_t ObjectDisk::SizeOf(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

Result<std::string> ObjectDisk::HashFile(const fs::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return IoError("cannot open", file);
  Sha256 hasher;
  std::string buffer(kReadChunkBytes, '\0');
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return IoError("cannot read", file);
    }
    if (got == 0) break;
    hasher.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  return hasher.FinishHex();
}

Status ObjectDisk::Publish(const fs::path& from, std::string_view file_id) const {
  if (::rename(from.c_str(), ObjectFile(file_id).c_str()) != 0) return IoError("cannot move", from);
  return SyncDirectory(root_);
}

Result<FileDescriptor> ObjectDisk::OpenForRead(const fs::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return IoError("cannot open", file);
  return fd;
}

void ObjectDisk::Remove(const fs::path& file) { ::unlink(file.c_str()); }

std::vector<std::string> ObjectDisk::ObjectFiles() const { return RegularFiles(root_); }
std::vector<std::string> ObjectDisk::TempFiles() const { return RegularFiles(root_ / "tmp"); }
std::vector<std::string> ObjectDisk::UploadFiles() const { return RegularFiles(root_ / "uploads"); }

std::string NewFileId() {
  std::array<unsigned char, kFileIdBytes> bytes{};
  FillRandom(bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (const unsigned char byte : bytes) {
    id.push_back(kHex[byte >> 4]);
    id.push_back(kHex[byte & 0xf]);
  }
  return id;
}

// 32 random bytes as unpadded base64url, so the token can sit in a URL as it is.
std::string NewDownloadToken() {
  std::array<char, kTokenBytes> bytes{};
  FillRandom(bytes.data(), bytes.size());
  std::string token = Base64Encode(std::string_view(bytes.data(), bytes.size()));
  while (!token.empty() && token.back() == '=') token.pop_back();
  for (char& c : token) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return token;
}

}  // namespace lyravine::files
