// The resumable uploads of ObjectStore: a session record in "__uploads" and its bytes in
// objects/uploads/<session id>, appended chunk by chunk until the declared size is reached.
#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/limits.h"
#include "files/object_path.h"
#include "files/object_store.h"
#include "files/storage_rules.h"

namespace lyravine::files {
namespace {

// received comes from the caller: the end of the chunk just written, or the file's size on disk.
UploadProgress ProgressOf(const UploadSession& session, uint64_t received) {
  return UploadProgress{
      .id = session.id, .path = session.path, .size = session.size, .received = received};
}

}  // namespace

// A record that does not parse is treated like an expired one and deleted. Then every upload file
// whose name is not a live session id is removed, including files that never had a record. The
// live sessions are returned for the quota check.
Result<std::vector<UploadSession>> ObjectStore::RemoveExpiredUploads() {
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, database_.List(UploadsCollection()));
  const Timestamp now = clock_->Now();
  std::vector<UploadSession> live;
  std::set<std::string> live_ids;
  std::vector<docs::Write> expired;
  for (const Document& record : records) {
    Result<UploadSession> session = UploadFromDocument(record);
    // Expiry is strict: a session whose expires equals now counts as expired, matching the <= in
    // FindUpload.
    if (session.ok() && session->expires > now) {
      live_ids.insert(record.path.id());
      live.push_back(std::move(session).value());
    } else {
      expired.push_back(docs::Write{.kind = docs::Write::Kind::kDelete, .path = record.path});
    }
  }
  // If the deletes fail, the function returns before any file is removed, so bytes never go while
  // their record stays.
  if (!expired.empty()) LV_RETURN_IF_ERROR(database_.Commit(std::move(expired)).status());
  for (const std::string& name : disk_.UploadFiles()) {
    if (live_ids.contains(name)) continue;
    // A chunk that began before its session expired finishes before the bytes go.
    const KeyedMutex::Lock lock = session_locks_.Acquire(name);
    disk_.Remove(disk_.UploadFile(name));
  }
  return live;
}

// Counts the uploader's open sessions and adds up their declared sizes. Example: with a quota of
// 100 and 60 already declared, a new size of 40 passes (100) but 41 is refused (101).
Status ObjectStore::CheckQuota(const std::vector<UploadSession>& live, const std::string& uploader,
                               uint64_t size) const {
  std::size_t open = 0;
  uint64_t reserved = 0;
  for (const UploadSession& session : live) {
    if (session.uploader != uploader) continue;
    ++open;
    reserved += session.size;
  }
  // With the limit already reached, the next start is refused because the count is compared with
  // >=.
  if (open >= limits::kMaxOpenUploadsPerUser) {
    return Status(Code::kResourceExhausted, "a user may have at most " +
                                                std::to_string(limits::kMaxOpenUploadsPerUser) +
                                                " unfinished uploads; finish one first");
  }
  // Taking the larger of the two limits lets one upload of the largest allowed size fit when
  // nothing else is reserved.
  const uint64_t quota = std::max(limits::kMaxReservedUploadBytesPerUser, max_upload_bytes_);
  if (reserved + size > quota) {
    return Status(Code::kResourceExhausted, "a user's unfinished uploads may declare at most " +
                                                std::to_string(quota) + " bytes together; " +
                                                std::to_string(reserved) + " are declared");
  }
  return Status::Ok();
}

Result<UploadProgress> ObjectStore::StartUpload(const auth::Caller& caller, std::string_view path,
                                                std::string_view content_type, uint64_t size) {
  // The object checks run before sessions_mutex_ is taken.
  LV_RETURN_IF_ERROR(CheckNewObject(caller, path, size));
  UploadSession session{
      .id = NewFileId(),
      .path = std::string(path),
      .content_type = std::string(content_type.empty() ? kDefaultContentType : content_type),
      .size = size,
      .uploader = UploaderOf(caller),
      .expires =
          Timestamp{clock_->Now().micros + limits::kUploadSessionSeconds * kMicrosPerSecond}};
  // Holding sessions_mutex_ across the listing, the quota check and the commit stops two starts by
  // the same uploader from both passing against the same live list.
  std::lock_guard lock(sessions_mutex_);
  LV_ASSIGN_OR_RETURN(std::vector<UploadSession> live, RemoveExpiredUploads());
  // Service callers skip the per-user quota but still trigger the expiry sweep above.
  if (!caller.service) LV_RETURN_IF_ERROR(CheckQuota(live, session.uploader, size));
  // The record comes first: bytes without a record are removed at start, never served.
  std::vector<docs::Write> writes;
  writes.push_back(docs::Write{.kind = docs::Write::Kind::kSet,
                               .path = UploadDocumentPath(session.id),
                               .fields = ToFields(session)});
  LV_RETURN_IF_ERROR(database_.Commit(std::move(writes)).status());
  // An empty append at offset 0 makes the upload file exist from the start, so its size reads 0.
  LV_RETURN_IF_ERROR(disk_.AppendAt(disk_.UploadFile(session.id), 0, ""));
  // A zero-byte upload is complete at once and finishes under the session lock, as AppendChunk
  // does.
  if (size == 0) {
    const KeyedMutex::Lock session_lock = session_locks_.Acquire(session.id);
    return Finish(caller, session);
  }
  return ProgressOf(session, 0);
}

Result<UploadSession> ObjectStore::FindUpload(const auth::Caller& caller,
                                              std::string_view session_id) {
  // Only the first 64 characters of the id are echoed back. An invalid id answers exactly like a
  // missing one.
  const Status not_found = NotFound("no upload session " + std::string(session_id.substr(0, 64)));
  if (!ValidateId(session_id).ok()) return not_found;
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(UploadDocumentPath(session_id)));
  if (!read.document) return not_found;
  LV_ASSIGN_OR_RETURN(UploadSession session, UploadFromDocument(*read.document));
  // Someone else's session answers like a missing one, so session ids cannot be probed.
  if (session.expires <= clock_->Now() || session.uploader != UploaderOf(caller)) {
    return not_found;
  }
  return session;
}

Result<UploadProgress> ObjectStore::AppendChunk(const auth::Caller& caller,
                                                std::string_view session_id, uint64_t offset,
                                                std::string_view bytes) {
  // The chunk's size is checked before any lock is taken or any record is read.
  if (bytes.size() > limits::kMaxUploadChunkBytes) {
    return Status(
        Code::kResourceExhausted,
        "a chunk may hold at most " + std::to_string(limits::kMaxUploadChunkBytes) + " bytes");
  }
  // The per-session lock serialises chunks, queries and finishing of one session, and orders them
  // against the file removal in RemoveExpiredUploads.
  const KeyedMutex::Lock lock = session_locks_.Acquire(session_id);
  LV_ASSIGN_OR_RETURN(UploadSession session, FindUpload(caller, session_id));
  const std::filesystem::path file = disk_.UploadFile(session.id);
  // Example: with size 10, offset 6 and 5 bytes, the end is 11 > 10, so the record is deleted and
  // then the file is removed.
  if (offset + bytes.size() > session.size) {
    // Going past the declared size ends the session, so nothing of it stays behind.
    std::vector<docs::Write> writes;
    writes.push_back(
        docs::Write{.kind = docs::Write::Kind::kDelete, .path = UploadDocumentPath(session.id)});
    LV_RETURN_IF_ERROR(database_.Commit(std::move(writes)).status());
    disk_.Remove(file);
    return Status(Code::kResourceExhausted, "the upload is larger than its declared " +
                                                std::to_string(session.size) + " bytes");
  }
  LV_RETURN_IF_ERROR(disk_.AppendAt(file, offset, bytes));
  // received is derived from the offset and the chunk, not by re-reading the file.
  const uint64_t received = offset + bytes.size();
  // Example: with size 10, offset 6 and 4 bytes, received is 10 and the upload finishes in this
  // call.
  if (received == session.size) return Finish(caller, session);
  return ProgressOf(session, received);
}

Result<UploadProgress> ObjectStore::QueryUpload(const auth::Caller& caller,
                                                std::string_view session_id) {
  const KeyedMutex::Lock lock = session_locks_.Acquire(session_id);
  LV_ASSIGN_OR_RETURN(UploadSession session, FindUpload(caller, session_id));
  // A missing upload file reports 0 bytes received instead of an error.
  return ProgressOf(session, disk_.SizeOf(disk_.UploadFile(session.id)).value_or(0));
}

Result<UploadProgress> ObjectStore::Finish(const auth::Caller& caller,
                                           const UploadSession& session) {
  const std::filesystem::path file = disk_.UploadFile(session.id);
  // The whole upload file is hashed before the object record is built.
  LV_ASSIGN_OR_RETURN(std::string sha256, disk_.HashFile(file));
  ObjectInfo info{.path = session.path,
                  .content_type = session.content_type,
                  .size = session.size,
                  .uploader = session.uploader,
                  .created = clock_->Now(),
                  .sha256 = std::move(sha256),
                  .token = NewDownloadToken(),
                  .file_id = NewFileId()};
  std::vector<docs::Write> extra;
  extra.push_back(
      docs::Write{.kind = docs::Write::Kind::kDelete, .path = UploadDocumentPath(session.id)});
  // The delete of the session record travels as an extra write in the object's commit.
  Result<ObjectInfo> stored = Commit(caller, std::move(info), file, std::move(extra));
  if (!stored.ok()) {
    // The session cannot finish any more (another uploader took the path meanwhile): drop it.
    std::vector<docs::Write> cancel;
    cancel.push_back(
        docs::Write{.kind = docs::Write::Kind::kDelete, .path = UploadDocumentPath(session.id)});
    (void)database_.Commit(std::move(cancel));
    disk_.Remove(file);
    return stored.status();
  }
  UploadProgress progress = ProgressOf(session, session.size);
  progress.object = std::move(stored).value();
  return progress;
}

}  // namespace lyravine::files
