/*
 * Turns object ids, temporary names and upload session ids into paths under <data>/objects/, and
 * carries out each file step through the Disk it was opened with. Open is the only way to build an
 * ObjectDisk: it creates tmp/ and uploads/, syncs them, and keeps a pointer to that Disk plus the
 * root path. Bytes reach an object file by one of two routes, WriteDurably into tmp/ or repeated
 * AppendAt into uploads/. Publish then renames the finished file into the root and syncs the root.
 * The listings let the store find files that no record refers to.
 */
#include "files/object_disk.h"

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
// 1 << 20 is 1,048,576 bytes, the buffer HashFile reads into, so hashing holds one mebibyte at a
// time whatever the file's size.
constexpr std::size_t kReadChunkBytes = std::size_t{1} << 20;

}  // namespace

Result<ObjectDisk> ObjectDisk::Open(Disk& disk, const fs::path& data_dir) {
  const fs::path root = data_dir / "objects";
  for (const fs::path& directory : {root / "tmp", root / "uploads"}) {
    LV_RETURN_IF_ERROR(disk.CreateDirectories(directory));
  }
  // A new directory's name is durable only once the directory holding it is synced; without
  // this, a power loss soon after the first start could take every object with objects/.
  LV_RETURN_IF_ERROR(disk.SyncDirectory(data_dir));
  // Syncing objects/ in turn makes the names tmp and uploads durable.
  LV_RETURN_IF_ERROR(disk.SyncDirectory(root));
  return ObjectDisk(disk, root);
}

fs::path ObjectDisk::ObjectFile(std::string_view file_id) const { return root_ / file_id; }
fs::path ObjectDisk::TempFile(std::string_view name) const { return root_ / "tmp" / name; }
fs::path ObjectDisk::UploadFile(std::string_view session_id) const {
  return root_ / "uploads" / session_id;
}

Status ObjectDisk::WriteDurably(const fs::path& file, std::string_view data) const {
  LV_ASSIGN_OR_RETURN(std::unique_ptr<WritableFile> out, disk_->NewFile(file));
  LV_RETURN_IF_ERROR(out->Append(data));
  return out->Sync();
}

Status ObjectDisk::AppendAt(const fs::path& file, uint64_t offset, std::string_view data) const {
  LV_ASSIGN_OR_RETURN(std::unique_ptr<WritableFile> out, disk_->OpenForAppend(file));
  LV_ASSIGN_OR_RETURN(const uint64_t size, out->Size());
  // A resent chunk is refused rather than appended twice: with 1,000 bytes stored, a chunk at
  // offset 1,000 is written, while a repeat at offset 0 gets failed-precondition naming 1,000.
  if (size != offset) {
    return FailedPrecondition("the upload holds " + std::to_string(size) +
                              " bytes; send the chunk that starts there");
  }
  LV_RETURN_IF_ERROR(out->Append(data));
  LV_RETURN_IF_ERROR(out->Sync());
  // The file may be new: its name must be as durable as its bytes, or a power loss would
  // drop the chunks already answered.
  if (offset == 0) return disk_->SyncDirectory(file.parent_path());
  return Status::Ok();
}

std::optional<uint64_t> ObjectDisk::SizeOf(const fs::path& file) const {
  return disk_->FileSize(file);
}

Result<std::string> ObjectDisk::HashFile(const fs::path& file) const {
  LV_ASSIGN_OR_RETURN(FileDescriptor fd, disk_->OpenForRead(file));
  Sha256 hasher;
  std::string buffer(kReadChunkBytes, '\0');
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) {
      // A read cut short by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      return Internal("cannot read " + file.string() + ": " + std::strerror(errno));
    }
    if (got == 0) break;
    hasher.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  return hasher.FinishHex();
}

Status ObjectDisk::Publish(const fs::path& from, std::string_view file_id) const {
  LV_RETURN_IF_ERROR(disk_->Rename(from, ObjectFile(file_id)));
  // The rename alone may not survive a power loss; syncing the root records the new name.
  return disk_->SyncDirectory(root_);
}

Result<FileDescriptor> ObjectDisk::OpenForRead(const fs::path& file) const {
  return disk_->OpenForRead(file);
}

void ObjectDisk::Remove(const fs::path& file) const { (void)disk_->Remove(file); }

std::vector<std::string> ObjectDisk::ObjectFiles() const { return disk_->ListFiles(root_); }
std::vector<std::string> ObjectDisk::TempFiles() const { return disk_->ListFiles(root_ / "tmp"); }
std::vector<std::string> ObjectDisk::UploadFiles() const {
  return disk_->ListFiles(root_ / "uploads");
}

std::string NewFileId() {
  std::array<unsigned char, kFileIdBytes> bytes{};
  FillRandom(bytes.data(), bytes.size());
  // Each byte gives two digits, high nibble first: 0x3c gives '3' then 'c', so 16 bytes give 32
  // digits.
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
  // Any trailing '=' padding is stripped next; with standard padded base64, 32 bytes make 44
  // characters ending in one '=', which leaves a 43-character token.
  std::string token = Base64Encode(std::string_view(bytes.data(), bytes.size()));
  while (!token.empty() && token.back() == '=') token.pop_back();
  for (char& c : token) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return token;
}

}  // namespace lyravine::files
