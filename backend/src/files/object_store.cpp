#include "files/object_store.h"

#include <set>

#include "files/object_path.h"
#include "files/sha256.h"
#include "files/storage_rules.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

// Compares without stopping at the first difference, so timing does not leak the token.
bool TokensEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

docs::Write DeleteOf(ResourcePath path) {
  return docs::Write{.kind = docs::Write::Kind::kDelete, .path = std::move(path)};
}

SystemClock& DefaultClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace

std::string UploaderOf(const auth::Caller& caller) { return caller.uid.value_or(""); }

ObjectStore::ObjectStore(docs::Database& database, ObjectDisk disk,
                         const ObjectStoreOptions& options)
    : database_(database),
      disk_(std::move(disk)),
      max_upload_bytes_(options.max_upload_bytes),
      clock_(options.clock != nullptr ? options.clock : &DefaultClock()) {}

Result<std::unique_ptr<ObjectStore>> ObjectStore::Open(docs::Database& database,
                                                       const ObjectStoreOptions& options) {
  LV_ASSIGN_OR_RETURN(ObjectDisk disk, ObjectDisk::Open(options.data_dir));
  std::unique_ptr<ObjectStore> store(new ObjectStore(database, std::move(disk), options));
  LV_RETURN_IF_ERROR(store->Recover());
  return store;
}

Status ObjectStore::Recover() {
  std::lock_guard lock(mutex_);
  for (const std::string& name : disk_.TempFiles()) ObjectDisk::Remove(disk_.TempFile(name));
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, database_.List(ObjectsCollection()));
  std::set<std::string> referenced;
  std::vector<docs::Write> broken;
  for (const Document& record : records) {
    Result<ObjectInfo> info = ObjectFromDocument(record);
    if (info.ok() && ObjectDisk::SizeOf(BytesPath(*info)) == info->size &&
        fs::exists(BytesPath(*info))) {
      referenced.insert(info->file_id);
    } else {
      broken.push_back(DeleteOf(record.path));
    }
  }
  if (!broken.empty()) LV_RETURN_IF_ERROR(database_.Commit(std::move(broken)).status());
  for (const std::string& name : disk_.ObjectFiles()) {
    if (!referenced.contains(name)) ObjectDisk::Remove(disk_.ObjectFile(name));
  }
  return RemoveExpiredUploads();
}

Status ObjectStore::TooLarge(uint64_t size) const {
  if (size <= max_upload_bytes_) return Status::Ok();
  return Status(Code::kResourceExhausted, "the object is larger than the upload limit of " +
                                              std::to_string(max_upload_bytes_) + " bytes");
}

fs::path ObjectStore::BytesPath(const ObjectInfo& info) const {
  return disk_.ObjectFile(info.file_id);
}

Result<std::optional<ObjectInfo>> ObjectStore::Find(std::string_view path) {
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(ObjectDocumentPath(path)));
  if (!read.document) return std::optional<ObjectInfo>();
  LV_ASSIGN_OR_RETURN(ObjectInfo info, ObjectFromDocument(*read.document));
  return std::optional<ObjectInfo>(std::move(info));
}

Result<ObjectInfo> ObjectStore::Put(const auth::Caller& caller, std::string_view path,
                                    std::string_view content_type, std::string_view bytes) {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
  // A first check without the current object refuses strangers before any byte is written.
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, std::nullopt));
  LV_RETURN_IF_ERROR(TooLarge(bytes.size()));
  const fs::path temp = disk_.TempFile(NewFileId());
  if (Status written = ObjectDisk::WriteDurably(temp, bytes); !written.ok()) {
    ObjectDisk::Remove(temp);
    return written;
  }
  ObjectInfo info{
      .path = std::string(path),
      .content_type = std::string(content_type.empty() ? kDefaultContentType : content_type),
      .size = bytes.size(),
      .uploader = UploaderOf(caller),
      .created = clock_->Now(),
      .sha256 = Sha256Hex(bytes),
      .token = NewDownloadToken(),
      .file_id = NewFileId()};
  std::lock_guard lock(mutex_);
  Result<ObjectInfo> stored = Commit(caller, std::move(info), temp, {});
  ObjectDisk::Remove(temp);
  return stored;
}

Result<ObjectInfo> ObjectStore::Commit(const auth::Caller& caller, ObjectInfo info,
                                       const fs::path& bytes, std::vector<docs::Write> extra) {
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> current, Find(info.path));
  LV_RETURN_IF_ERROR(CheckWrite(
      caller, info.path, current ? std::optional<std::string>(current->uploader) : std::nullopt));
  LV_RETURN_IF_ERROR(disk_.Publish(bytes, info.file_id));
  extra.insert(extra.begin(), docs::Write{.kind = docs::Write::Kind::kSet,
                                          .path = ObjectDocumentPath(info.path),
                                          .fields = ToFields(info)});
  if (Result<docs::CommitResult> committed = database_.Commit(std::move(extra)); !committed.ok()) {
    ObjectDisk::Remove(BytesPath(info));
    return committed.status();
  }
  if (current) ObjectDisk::Remove(BytesPath(*current));
  return info;
}

Result<ObjectInfo> ObjectStore::Stat(std::string_view path) {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
  std::lock_guard lock(mutex_);
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> info, Find(path));
  if (!info) return NotFound("no object at " + std::string(path));
  return std::move(*info);
}

Result<ObjectInfo> ObjectStore::StatForWriter(const auth::Caller& caller, std::string_view path) {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, std::nullopt));
  LV_ASSIGN_OR_RETURN(ObjectInfo info, Stat(path));
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, info.uploader));
  return info;
}

Result<OpenObject> ObjectStore::OpenForDownload(std::string_view path, std::string_view token) {
  const Status not_found = NotFound("no object at this address");
  if (!ValidateObjectPath(path).ok()) return not_found;
  std::lock_guard lock(mutex_);
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> info, Find(path));
  if (!info || !TokensEqual(info->token, token)) return not_found;
  LV_ASSIGN_OR_RETURN(FileDescriptor file, ObjectDisk::OpenForRead(BytesPath(*info)));
  return OpenObject{std::move(*info), std::move(file)};
}

Status ObjectStore::Delete(const auth::Caller& caller, std::string_view path) {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, std::nullopt));
  std::lock_guard lock(mutex_);
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> current, Find(path));
  if (!current) return NotFound("no object at " + std::string(path));
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, current->uploader));
  std::vector<docs::Write> writes;
  writes.push_back(DeleteOf(ObjectDocumentPath(path)));
  LV_RETURN_IF_ERROR(database_.Commit(std::move(writes)).status());
  ObjectDisk::Remove(BytesPath(*current));
  return Status::Ok();
}

Result<std::vector<ObjectInfo>> ObjectStore::List() {
  std::lock_guard lock(mutex_);
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, database_.List(ObjectsCollection()));
  std::vector<ObjectInfo> objects;
  for (const Document& record : records) {
    LV_ASSIGN_OR_RETURN(ObjectInfo info, ObjectFromDocument(record));
    objects.push_back(std::move(info));
  }
  return objects;
}

}  // namespace lyravine::files
