/*
 * Stores each object as a database record in "__objects" plus a bytes file named by a fresh id,
 * and keeps the two consistent. A write first checks the caller and size and writes the bytes
 * under tmp/. Commit then takes a per-path lock, rechecks the caller against the current uploader,
 * publishes the bytes, commits the record and only then removes the replaced bytes. Delete removes
 * the record before the bytes. Open runs Recover, which settles whatever a crash left between
 * these steps: stray temporary files, records without matching bytes, and bytes without records.
 */
#include "files/object_store.h"

#include <set>

#include "files/object_path.h"
#include "files/posix_disk.h"
#include "files/sha256.h"
#include "files/storage_rules.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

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
      clock_(options.clock != nullptr ? options.clock : &DefaultClock()),
      any_path_(options.any_path) {}

Result<std::unique_ptr<ObjectStore>> ObjectStore::Open(docs::Database& database,
                                                       const ObjectStoreOptions& options) {
  // Without an injected Disk the process-wide SystemDisk is used; the constructor picks the clock
  // the same way.
  Disk& disk = options.disk != nullptr ? *options.disk : SystemDisk();
  LV_ASSIGN_OR_RETURN(ObjectDisk object_disk, ObjectDisk::Open(disk, options.data_dir));
  std::unique_ptr<ObjectStore> store(new ObjectStore(database, std::move(object_disk), options));
  LV_RETURN_IF_ERROR(store->Recover());
  return store;
}

// Runs before the store is shared, so it takes no locks.
Status ObjectStore::Recover() {
  for (const std::string& name : disk_.TempFiles()) disk_.Remove(disk_.TempFile(name));
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, database_.List(ObjectsCollection()));
  std::set<std::string> referenced;
  std::vector<docs::Write> broken;
  for (const Document& record : records) {
    Result<ObjectInfo> info = ObjectFromDocument(record);
    // A record is kept only when its bytes file exists with exactly the recorded size; SizeOf
    // gives nullopt for a missing file, which never equals a size.
    if (info.ok() && disk_.SizeOf(BytesPath(*info)) == info->size) {
      referenced.insert(info->file_id);
    } else {
      broken.push_back(DeleteOf(record.path));
    }
  }
  if (!broken.empty()) LV_RETURN_IF_ERROR(database_.Commit(std::move(broken)).status());
  // The files of broken records were never added to referenced, so this pass removes them too,
  // along with bytes published by a write whose record never committed.
  for (const std::string& name : disk_.ObjectFiles()) {
    if (!referenced.contains(name)) disk_.Remove(disk_.ObjectFile(name));
  }
  return RemoveExpiredUploads().status();
}

Status ObjectStore::TooLarge(uint64_t size) const {
  // The limit is inclusive: a size equal to max_upload_bytes_ passes.
  if (size <= max_upload_bytes_) return Status::Ok();
  return Status(Code::kResourceExhausted, "the object is larger than the upload limit of " +
                                              std::to_string(max_upload_bytes_) + " bytes");
}

Status ObjectStore::CheckNewObject(const auth::Caller& caller, std::string_view path,
                                   uint64_t size) const {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
  // A first check without the current object refuses strangers before any byte is written.
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, std::nullopt));
  // any_path_ skips only the storage-path rules; path validation and the write check still apply.
  if (!any_path_) LV_RETURN_IF_ERROR(CheckStoragePath(caller, path));
  return TooLarge(size);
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
  LV_RETURN_IF_ERROR(CheckNewObject(caller, path, bytes.size()));
  const fs::path temp = disk_.TempFile(NewFileId());
  // temp and the object's file_id are two different fresh ids, and the temp name is never stored.
  if (Status written = disk_.WriteDurably(temp, bytes); !written.ok()) {
    disk_.Remove(temp);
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
  Result<ObjectInfo> stored = Commit(caller, std::move(info), temp, {});
  // On success Publish has already renamed temp away, so this remove finds nothing; it cleans up
  // when Commit fails before publishing.
  disk_.Remove(temp);
  return stored;
}

Result<ObjectInfo> ObjectStore::Commit(const auth::Caller& caller, ObjectInfo info,
                                       const fs::path& bytes, std::vector<docs::Write> extra) {
  const KeyedMutex::Lock lock = object_locks_.Acquire(info.path);
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> current, Find(info.path));
  // This second check sees the current uploader under the lock, so a replacement is judged against
  // the object as it stands at commit time.
  LV_RETURN_IF_ERROR(CheckWrite(
      caller, info.path, current ? std::optional<std::string>(current->uploader) : std::nullopt));
  LV_RETURN_IF_ERROR(disk_.Publish(bytes, info.file_id));
  // The object's own record goes first, followed by any writes passed in, all in one Commit call.
  extra.insert(extra.begin(), docs::Write{.kind = docs::Write::Kind::kSet,
                                          .path = ObjectDocumentPath(info.path),
                                          .fields = ToFields(info)});
  if (Result<docs::CommitResult> committed = database_.Commit(std::move(extra)); !committed.ok()) {
    // The record did not change, so the newly published bytes belong to nothing and are removed.
    disk_.Remove(BytesPath(info));
    return committed.status();
  }
  // Old bytes go only after the new record is committed; OpenBytes holds the same lock while
  // opening, so a reader either gets the old file or sees the new record.
  if (current) disk_.Remove(BytesPath(*current));
  return info;
}

Result<ObjectInfo> ObjectStore::Stat(std::string_view path) {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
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

Status ObjectStore::Delete(const auth::Caller& caller, std::string_view path) {
  LV_RETURN_IF_ERROR(ValidateObjectPath(path));
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, std::nullopt));
  const KeyedMutex::Lock lock = object_locks_.Acquire(path);
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> current, Find(path));
  if (!current) return NotFound("no object at " + std::string(path));
  LV_RETURN_IF_ERROR(CheckWrite(caller, path, current->uploader));
  std::vector<docs::Write> writes;
  writes.push_back(DeleteOf(ObjectDocumentPath(path)));
  // The record goes first, so if removing the bytes then fails, Recover finds an unreferenced file
  // rather than a record without bytes.
  LV_RETURN_IF_ERROR(database_.Commit(std::move(writes)).status());
  disk_.Remove(BytesPath(*current));
  return Status::Ok();
}

Result<std::vector<ObjectInfo>> ObjectStore::List() {
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, database_.List(ObjectsCollection()));
  std::vector<ObjectInfo> objects;
  for (const Document& record : records) {
    // One unreadable record fails the whole listing, whereas Recover deletes such records.
    LV_ASSIGN_OR_RETURN(ObjectInfo info, ObjectFromDocument(record));
    objects.push_back(std::move(info));
  }
  return objects;
}

}  // namespace lyravine::files
