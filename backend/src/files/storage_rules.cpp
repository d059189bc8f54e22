/*
 * Authorises object writes from the path's first segment and the caller's uid alone. Per-user
 * image folders require exactly "<uid>.jpg", per-user tree folders require a path below "<uid>/",
 * and every other path falls back to the current uploader. CheckStoragePath separately restricts
 * non-service callers to paths that FindStoragePlace recognises. The folder lists repeat the {uid}
 * patterns of the storage table.
 */
#include "files/storage_rules.h"

#include <array>

#include "files/storage_paths.h"

namespace lyravine::files {
namespace {

// Folders whose objects are named "<folder>/<uid>.jpg".
constexpr std::array<std::string_view, 3> kOwnedImageFolders = {
    "profileImages", "community_profiles", "premiumHeaders"};
// Folders whose objects live under "<folder>/<uid>/".
constexpr std::array<std::string_view, 3> kOwnedTreeFolders = {"tourFlyers", "premiumDrops",
                                                               "studioDiaries"};

bool Contains(const auto& folders, std::string_view folder) {
  for (const std::string_view candidate : folders) {
    if (candidate == folder) return true;
  }
  return false;
}

Status Denied(std::string_view path) {
  return Status(Code::kPermissionDenied,
                "not allowed to write object " + std::string(path.substr(0, 200)));
}

}  // namespace

Status CheckWrite(const auth::Caller& caller, std::string_view path,
                  const std::optional<std::string>& uploader) {
  // Service callers skip both the sign-in and the ownership checks.
  if (caller.service) return Status::Ok();
  if (!caller.signed_in()) {
    return Status(Code::kUnauthenticated, "sign in to write objects");
  }
  const std::string& uid = *caller.uid;
  const std::size_t slash = path.find('/');
  const std::string_view folder = path.substr(0, slash);
  // With no slash, rest is empty, so a bare folder name fails both ownership checks.
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  if (Contains(kOwnedImageFolders, folder)) {
    // For uid "u1" only "profileImages/u1.jpg" passes; "profileImages/u2.jpg" and
    // "profileImages/u1.png" are denied.
    return rest == uid + ".jpg" ? Status::Ok() : Denied(path);
  }
  if (Contains(kOwnedTreeFolders, folder)) {
    // For uid "u1", "tourFlyers/u1/t" passes: rest "u1/t" is longer than 3, starts with "u1" and
    // has '/' at index 2. "tourFlyers/u1/" fails on length and "tourFlyers/u10/t" fails on the
    // '/'.
    const bool owned =
        rest.size() > uid.size() + 1 && rest.starts_with(uid) && rest[uid.size()] == '/';
    return owned ? Status::Ok() : Denied(path);
  }
  // With no current object any signed-in user may create one; an existing object may be changed
  // only by its uploader.
  if (uploader && *uploader != uid) return Denied(path);
  return Status::Ok();
}

Status CheckStoragePath(const auth::Caller& caller, std::string_view path) {
  // CheckWrite never checks that the path is known; this is where that is enforced.
  if (caller.service || FindStoragePlace(path).has_value()) return Status::Ok();
  return InvalidArgument("not a storage path of this service: " + std::string(path.substr(0, 200)));
}

}  // namespace lyravine::files
