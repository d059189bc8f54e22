/*
 * Converts ObjectInfo and UploadSession to and from the field maps stored in the reserved
 * "__objects" and "__uploads" collections. ToFields and the FromDocument readers must use the same
 * field names. A record that lacks a field, or holds it with the wrong type, reads as an internal
 * error instead of a half-filled struct.
 */
#include "files/object_metadata.h"

#include "files/sha256.h"

namespace lyravine::files {
namespace {

constexpr std::string_view kObjects = "__objects";
constexpr std::string_view kUploads = "__uploads";

// value() is called without a check; the only ids ever passed are the two constants above.
ResourcePath Collection(std::string_view id) { return ResourcePath::ParseCollection(id).value(); }

Result<std::string> StringField(const Document& document, const std::string& name) {
  const auto found = document.fields.find(name);
  if (found == document.fields.end() || !found->second.is_string()) {
    return Internal("record " + document.path.ToString() + " has no string " + name);
  }
  return found->second.string();
}

Result<uint64_t> SizeField(const Document& document, const std::string& name) {
  const auto found = document.fields.find(name);
  // Sizes are stored as signed integers; a negative one is treated as missing rather than wrapped
  // to a huge unsigned value.
  if (found == document.fields.end() || !found->second.is_integer() ||
      found->second.integer() < 0) {
    return Internal("record " + document.path.ToString() + " has no size " + name);
  }
  return static_cast<uint64_t>(found->second.integer());
}

Result<Timestamp> TimeField(const Document& document, const std::string& name) {
  const auto found = document.fields.find(name);
  if (found == document.fields.end() || !found->second.is_timestamp()) {
    return Internal("record " + document.path.ToString() + " has no time " + name);
  }
  return found->second.timestamp();
}

}  // namespace

ResourcePath ObjectsCollection() { return Collection(kObjects); }
ResourcePath UploadsCollection() { return Collection(kUploads); }

ResourcePath ObjectDocumentPath(std::string_view object_path) {
  // Sha256Hex turns any path, such as "songs/u1/abc/audio.mp3", into 64 hex digits, so a path's
  // slashes never become extra document segments.
  return ObjectsCollection().Child(Sha256Hex(object_path));
}

ResourcePath UploadDocumentPath(std::string_view session_id) {
  return UploadsCollection().Child(std::string(session_id));
}

Map ToFields(const ObjectInfo& info) {
  return Map{{"path", info.path},
             {"contentType", info.content_type},
             {"size", static_cast<int64_t>(info.size)},
             {"uploader", info.uploader},
             {"created", info.created},
             {"sha256", info.sha256},
             {"token", info.token},
             {"file", info.file_id}};
}

// The session id is not stored as a field: it is the document's own id, which UploadFromDocument
// reads back from the path.
Map ToFields(const UploadSession& session) {
  return Map{{"path", session.path},
             {"contentType", session.content_type},
             {"size", static_cast<int64_t>(session.size)},
             {"uploader", session.uploader},
             {"expires", session.expires}};
}

// The fields are read in order, and the first missing one ends the read with its name in the
// message.
Result<ObjectInfo> ObjectFromDocument(const Document& document) {
  ObjectInfo info;
  LV_ASSIGN_OR_RETURN(info.path, StringField(document, "path"));
  LV_ASSIGN_OR_RETURN(info.content_type, StringField(document, "contentType"));
  LV_ASSIGN_OR_RETURN(info.size, SizeField(document, "size"));
  LV_ASSIGN_OR_RETURN(info.uploader, StringField(document, "uploader"));
  LV_ASSIGN_OR_RETURN(info.created, TimeField(document, "created"));
  LV_ASSIGN_OR_RETURN(info.sha256, StringField(document, "sha256"));
  LV_ASSIGN_OR_RETURN(info.token, StringField(document, "token"));
  LV_ASSIGN_OR_RETURN(info.file_id, StringField(document, "file"));
  return info;
}

Result<UploadSession> UploadFromDocument(const Document& document) {
  UploadSession session;
  session.id = document.path.id();
  LV_ASSIGN_OR_RETURN(session.path, StringField(document, "path"));
  LV_ASSIGN_OR_RETURN(session.content_type, StringField(document, "contentType"));
  LV_ASSIGN_OR_RETURN(session.size, SizeField(document, "size"));
  LV_ASSIGN_OR_RETURN(session.uploader, StringField(document, "uploader"));
  LV_ASSIGN_OR_RETURN(session.expires, TimeField(document, "expires"));
  return session;
}

}  // namespace lyravine::files
