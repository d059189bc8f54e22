// The reading side of ObjectStore: opening objects for downloads by address or by grant.
#include "files/object_path.h"
#include "files/object_store.h"
#include "files/read_access.h"

namespace lyravine::files {
namespace {

// Compares without stopping at the first difference, so timing does not leak the token.
bool TokensEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

Status NoObject() { return NotFound("no object at this address"); }

}  // namespace

Result<OpenObject> ObjectStore::OpenBytes(std::string_view path) {
  if (!ValidateObjectPath(path).ok()) return NoObject();
  // The lock keeps a concurrent replacement from removing the bytes between finding and
  // opening them; once open, the descriptor stays readable whatever happens to the object.
  const KeyedMutex::Lock lock = object_locks_.Acquire(path);
  LV_ASSIGN_OR_RETURN(std::optional<ObjectInfo> info, Find(path));
  if (!info) return NoObject();
  LV_ASSIGN_OR_RETURN(FileDescriptor file, disk_.OpenForRead(BytesPath(*info)));
  return OpenObject{std::move(*info), std::move(file)};
}

Result<OpenObject> ObjectStore::OpenForDownload(std::string_view path, std::string_view token,
                                                const std::optional<std::string>& reader) {
  Result<OpenObject> opened = OpenBytes(path);
  if (!opened.ok()) return opened.status();
  if (!TokensEqual(opened->info.token, token)) return NoObject();
  LV_RETURN_IF_ERROR(CheckRead(database_, reader, path, opened->info.uploader));
  return opened;
}

Result<OpenObject> ObjectStore::OpenForReader(std::string_view path, const std::string& reader) {
  LV_ASSIGN_OR_RETURN(OpenObject opened, OpenBytes(path));
  LV_RETURN_IF_ERROR(CheckRead(database_, reader, path, opened.info.uploader));
  return opened;
}

Result<ObjectInfo> ObjectStore::StatForReader(std::string_view path, const std::string& reader) {
  LV_ASSIGN_OR_RETURN(ObjectInfo info, Stat(path));
  LV_RETURN_IF_ERROR(CheckRead(database_, reader, path, info.uploader));
  return info;
}

}  // namespace lyravine::files
