// A stand-in for a hosted object store: objects by path, with their metadata kept as records in
// the database and their bytes under <data>/objects/. An object is visible only once both its
// bytes and its record are durable: bytes are written to a temporary file, fsynced and renamed
// first, then the record is committed; at start, bytes without a record and records without
// bytes are removed.
//
// Thread-safe: one mutex serialises every change of records and upload files. Calls block on
// disk writes and on the database's commit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/caller.h"
#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "files/object_disk.h"
#include "files/object_metadata.h"

namespace lyravine::files {

struct ObjectStoreOptions {
  std::filesystem::path data_dir;
  uint64_t max_upload_bytes = 0;
  Clock* clock = nullptr;  // the system clock when null
};

// An object opened for download: its record and a descriptor of its bytes, which stay readable
// even if the object is replaced or deleted meanwhile.
struct OpenObject {
  ObjectInfo info;
  FileDescriptor file;
};

// Progress of a resumable upload. `object` is set once the last byte arrived and the object
// was stored; the session is gone then.
struct UploadProgress {
  std::string id;
  std::string path;
  uint64_t size = 0;
  uint64_t received = 0;
  std::optional<ObjectInfo> object;
};

class ObjectStore {
 public:
  // Opens the store over `database` (which must outlive it) and removes what a crash left
  // behind: temporary files, bytes without a record, records without bytes, expired uploads.
  static Result<std::unique_ptr<ObjectStore>> Open(docs::Database& database,
                                                   const ObjectStoreOptions& options);

  // Stores `bytes` at `path` in one step, replacing the current object when the rules allow.
  // invalid-argument for a bad path; unauthenticated / permission-denied per storage_rules.h;
  // resource-exhausted over the upload size limit (nothing is kept then).
  Result<ObjectInfo> Put(const auth::Caller& caller, std::string_view path,
                         std::string_view content_type, std::string_view bytes);

  // The record of the object at `path`; not-found when there is none.
  Result<ObjectInfo> Stat(std::string_view path);
  // The record, for a caller who may write the object (to hand out its download address).
  Result<ObjectInfo> StatForWriter(const auth::Caller& caller, std::string_view path);
  // Opens the object when `token` is its download token. A missing object and a wrong token
  // are the same not-found, so that the answer does not reveal which objects exist.
  Result<OpenObject> OpenForDownload(std::string_view path, std::string_view token);
  // Removes the object; not-found when there is none, rule errors as for Put.
  Status Delete(const auth::Caller& caller, std::string_view path);
  // Every object's record, in record order (operators and tests).
  Result<std::vector<ObjectInfo>> List();
  // Where the bytes of an object live (operators and tests).
  std::filesystem::path BytesPath(const ObjectInfo& info) const;

  // Starts a resumable upload of `size` bytes. Errors as for Put; resource-exhausted when
  // `size` is over the limit.
  Result<UploadProgress> StartUpload(const auth::Caller& caller, std::string_view path,
                                     std::string_view content_type, uint64_t size);
  // Adds a chunk that starts at `offset`, which must equal the bytes received so far
  // (failed-precondition otherwise, naming them). A chunk that would pass the declared size is
  // resource-exhausted and ends the session. The chunk holding the last byte stores the object.
  // not-found for an unknown or expired session or one that belongs to someone else.
  Result<UploadProgress> AppendChunk(const auth::Caller& caller, std::string_view session_id,
                                     uint64_t offset, std::string_view bytes);
  // How many bytes a session holds, to resume after a dropped connection.
  Result<UploadProgress> QueryUpload(const auth::Caller& caller, std::string_view session_id);

 private:
  ObjectStore(docs::Database& database, ObjectDisk disk, const ObjectStoreOptions& options);

  Status Recover();
  // REQUIRES: mutex_ held.
  Status RemoveExpiredUploads();
  // REQUIRES: mutex_ held.
  Result<std::optional<ObjectInfo>> Find(std::string_view path);
  // REQUIRES: mutex_ held.
  Result<UploadSession> FindUpload(const auth::Caller& caller, std::string_view session_id);
  // Checks the rules against the current object, moves finished bytes into place and commits
  // their record with `extra` writes (the removal of an upload session); removes the bytes it
  // replaced. REQUIRES: mutex_ held.
  Result<ObjectInfo> Commit(const auth::Caller& caller, ObjectInfo info,
                            const std::filesystem::path& bytes, std::vector<docs::Write> extra);
  // Stores the bytes of a complete session as its object. REQUIRES: mutex_ held.
  Result<UploadProgress> Finish(const auth::Caller& caller, const UploadSession& session);
  Status TooLarge(uint64_t size) const;

  docs::Database& database_;
  ObjectDisk disk_;
  uint64_t max_upload_bytes_;
  Clock* clock_;
  std::mutex mutex_;
};

// The uid to record as an object's uploader: the caller's, or "" for the service.
std::string UploaderOf(const auth::Caller& caller);

}  // namespace lyravine::files
