/*
 * Holds the community demo while it is being built. A map from handle to member is filled by
 * `AddMember`. Uploads go straight to the object store, while document writes are buffered in
 * `writes_` until `Commit` sends them all in one database commit. `Member` fails with
 * failed-precondition for any handle that was never added, so every helper that takes a handle
 * needs the matching `AddMember` call first. All times are offsets from the `now_` fixed at
 * construction.
 */
#include "community/demo_community_writer.h"

#include <utility>

#include "docs/set_write.h"
#include "files/download_address.h"

namespace lyravine::community {
namespace {

constexpr int64_t kMinuteMicros = 60LL * 1000 * 1000;

}  // namespace

DemoCommunityWriter::DemoCommunityWriter(files::ObjectStore& objects, std::string public_url,
                                         Timestamp now)
    : objects_(objects), public_url_(std::move(public_url)), now_(now) {}

Timestamp DemoCommunityWriter::MinutesAgo(int64_t minutes) const {
  // Example: `MinutesAgo(60)` gives `now_` minus 3,600,000,000 micros.
  return Timestamp{now_.micros - minutes * kMinuteMicros};
}

void DemoCommunityWriter::AddMember(std::string_view handle, DemoCommunityMember member) {
  // A handle that is added again replaces the earlier member.
  members_.insert_or_assign(std::string(handle), std::move(member));
}

Result<const DemoCommunityMember*> DemoCommunityWriter::Member(std::string_view handle) const {
  // The `std::less<>` comparator lets a `string_view` be looked up without first building a
  // `std::string`.
  const auto found = members_.find(handle);
  if (found == members_.end()) {
    return FailedPrecondition("the community demo has nobody called " + std::string(handle));
  }
  return &found->second;
}

Result<std::string> DemoCommunityWriter::Upload(std::string_view handle, const std::string& path,
                                                std::string_view content_type,
                                                std::string_view bytes) {
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* member, Member(handle));
  // The caller carries only the member's uid, which is enough to attribute the object to that
  // member.
  auth::Caller uploader;
  uploader.uid = member->uid;
  LV_ASSIGN_OR_RETURN(files::ObjectInfo info, objects_.Put(uploader, path, content_type, bytes));
  return files::DownloadAddress(public_url_, info);
}

Status DemoCommunityWriter::Set(const std::string& path, Map fields) {
  // If `SetWrite` rejects the path, nothing is buffered and the error is returned.
  LV_ASSIGN_OR_RETURN(docs::Write write, docs::SetWrite(path, std::move(fields)));
  writes_.push_back(std::move(write));
  return Status::Ok();
}

Status DemoCommunityWriter::Commit(docs::Database& database) {
  // `std::exchange` empties `writes_`, so a second `Commit` sends an empty batch instead of
  // repeating the writes; only the commit's status is kept.
  return database.Commit(std::exchange(writes_, {})).status();
}

}  // namespace lyravine::community
