// A stand-in for a hosted object store: objects by path, with their metadata kept as records in
// the database and their bytes under <data>/objects/. An object is visible only once both its
// bytes and its record are durable: bytes are written to a temporary file, fsynced and renamed
// first, then the record is committed; at start, bytes without a record and records without
// bytes are removed.
//
// Thread-safe: each object path and each upload session has a mutex of its own, so that a
// download never waits for the writes, fsyncs and hashing of another object's upload. Writing
// calls block on the disk and on the database's commit (run them off the io threads); opening a
// download only reads.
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
#include "files/disk.h"
#include "files/keyed_mutex.h"
#include "files/object_disk.h"
#include "files/object_metadata.h"

namespace lyravine::files {

struct ObjectStoreOptions {
  std::filesystem::path data_dir;
  uint64_t max_upload_bytes = 0;
  Clock* clock = nullptr;  // the system clock when null
  // Lets clients store objects at any path, not only the product's storage paths; for tests of
  // the engine with made-up paths (`serve --open-rules`).
  bool any_path = false;
  Disk* disk = nullptr;  // the real disk when null; must outlive the store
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
  // invalid-argument for a bad path or one outside the product's storage paths;
  // unauthenticated / permission-denied per storage_rules.h; resource-exhausted over the upload
  // size limit (nothing is kept then).
  Result<ObjectInfo> Put(const auth::Caller& caller, std::string_view path,
                         std::string_view content_type, std::string_view bytes);

  // The record of the object at `path`; not-found when there is none.
  Result<ObjectInfo> Stat(std::string_view path);
  // The record, for a caller who may write the object (to hand out its download address).
  Result<ObjectInfo> StatForWriter(const auth::Caller& caller, std::string_view path);
  // Opens the object when `token` is its download token. A missing object and a wrong token
  // are the same not-found, so that the answer does not reveal which objects exist. Objects
  // that need more than their address (read_access.h) are opened only when `reader` (the
  // caller's uid; nullopt without credentials) may read them, permission-denied otherwise.
  Result<OpenObject> OpenForDownload(std::string_view path, std::string_view token,
                                     const std::optional<std::string>& reader);
  // Opens the object for `reader`, the uid of a verified grant, without its token: not-found
  // when there is none, permission-denied when the reader may no longer read it.
  Result<OpenObject> OpenForReader(std::string_view path, const std::string& reader);
  // The record, for a `reader` who may read the object (to grant it): not-found when there is
  // none, permission-denied as for OpenForReader.
  Result<ObjectInfo> StatForReader(std::string_view path, const std::string& reader);
  // Removes the object; not-found when there is none, rule errors as for Put.
  Status Delete(const auth::Caller& caller, std::string_view path);
  // Every object's record, in record order (operators and tests).
  Result<std::vector<ObjectInfo>> List();
  // Where the bytes of an object live (operators and tests).
  std::filesystem::path BytesPath(const ObjectInfo& info) const;

  // Starts a resumable upload of `size` bytes. Errors as for Put; resource-exhausted when
  // `size` is over the upload size limit, and when the caller already has
  // kMaxOpenUploadsPerUser unfinished sessions or their declared sizes and `size` together pass
  // the reserved-bytes quota (kMaxReservedUploadBytesPerUser, or the size limit if larger).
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

  // The upload size limit in bytes.
  uint64_t max_upload_bytes() const { return max_upload_bytes_; }

 private:
  ObjectStore(docs::Database& database, ObjectDisk disk, const ObjectStoreOptions& options);

  Status Recover();
  // Removes expired sessions with their bytes and upload files without a session; answers the
  // live sessions. REQUIRES: sessions_mutex_ held.
  Result<std::vector<UploadSession>> RemoveExpiredUploads();
  // resource-exhausted when `uploader`'s live sessions leave no room for one more of `size`.
  Status CheckQuota(const std::vector<UploadSession>& live, const std::string& uploader,
                    uint64_t size) const;
  Result<std::optional<ObjectInfo>> Find(std::string_view path);
  // REQUIRES: the session's lock held.
  Result<UploadSession> FindUpload(const auth::Caller& caller, std::string_view session_id);
  // The record and open bytes of the object at `path`; not-found when there is none.
  Result<OpenObject> OpenBytes(std::string_view path);
  // Checks the rules against the current object, moves finished bytes into place and commits
  // their record with `extra` writes (the removal of an upload session); removes the bytes it
  // replaced. Takes the object's lock.
  Result<ObjectInfo> Commit(const auth::Caller& caller, ObjectInfo info,
                            const std::filesystem::path& bytes, std::vector<docs::Write> extra);
  // Stores the bytes of a complete session as its object. REQUIRES: the session's lock held.
  Result<UploadProgress> Finish(const auth::Caller& caller, const UploadSession& session);
  // The checks every new object passes before any byte is written.
  Status CheckNewObject(const auth::Caller& caller, std::string_view path, uint64_t size) const;
  Status TooLarge(uint64_t size) const;

  docs::Database& database_;
  ObjectDisk disk_;
  uint64_t max_upload_bytes_;
  Clock* clock_;
  bool any_path_;
  // One lock per object path: held while an object's record and bytes change, and while a
  // download opens them, so that bytes are never removed between finding and opening them.
  KeyedMutex object_locks_;
  // One lock per upload session: held while a chunk is appended and while the session finishes.
  KeyedMutex session_locks_;
  // Held while sessions start and expired ones are removed, so the quota sees every session.
  std::mutex sessions_mutex_;
};

// The uid to record as an object's uploader: the caller's, or "" for the service.
std::string UploaderOf(const auth::Caller& caller);

}  // namespace lyravine::files
