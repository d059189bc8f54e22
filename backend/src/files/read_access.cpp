#include "files/read_access.h"

#include "files/storage_paths.h"

namespace lyravine::files {
namespace {

Status Refused(std::string_view path, std::string_view who) {
  return Status(Code::kPermissionDenied,
                "object " + std::string(path.substr(0, 200)) + " is only for " + std::string(who));
}

// The document at `path`, or nullopt when it is absent or `path` is no document path (an id
// taken from an object path or a record that could never name a document).
Result<std::optional<Document>> ReadDocument(docs::Database& database, const std::string& path) {
  Result<ResourcePath> parsed = ResourcePath::ParseDocument(path);
  if (!parsed.ok()) return std::optional<Document>();
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(*parsed));
  return std::move(read.document);
}

std::optional<std::string> StringField(const std::optional<Document>& document,
                                       std::string_view name) {
  if (!document) return std::nullopt;
  const auto found = document->fields.find(name);
  if (found == document->fields.end() || !found->second.is_string()) return std::nullopt;
  return found->second.string();
}

Result<bool> HearsSong(docs::Database& database, const std::string& reader,
                       const std::string& song_id) {
  LV_ASSIGN_OR_RETURN(std::optional<Document> song, ReadDocument(database, "songs/" + song_id));
  const std::optional<std::string> artist = StringField(song, "artistID");
  if (!artist || artist->empty()) return false;
  if (*artist == reader) return true;
  LV_ASSIGN_OR_RETURN(std::optional<Document> support,
                      ReadDocument(database, "users/" + reader + "/fan_of/" + *artist));
  return support.has_value();
}

Result<bool> IsPremiumFan(docs::Database& database, const std::string& reader,
                          const std::string& artist) {
  if (reader == artist) return true;
  LV_ASSIGN_OR_RETURN(std::optional<Document> fan,
                      ReadDocument(database, "users/" + artist + "/fans/" + reader));
  return StringField(fan, "tier") == "premium";
}

}  // namespace

Status CheckRead(docs::Database& database, const std::optional<std::string>& reader,
                 std::string_view path, std::string_view uploader) {
  const std::optional<StoragePlace> place = FindStoragePlace(path);
  if (!place || place->read == ReadAccess::kAddress) return Status::Ok();
  if (reader && !reader->empty() && *reader == uploader) return Status::Ok();
  const bool listener = place->read == ReadAccess::kListener;
  const std::string_view who =
      listener ? "the song's artist and supporters" : "the artist's premium fans";
  if (!reader || reader->empty()) return Refused(path, who);
  LV_ASSIGN_OR_RETURN(bool allowed, listener ? HearsSong(database, *reader, place->subject)
                                             : IsPremiumFan(database, *reader, place->subject));
  return allowed ? Status::Ok() : Refused(path, who);
}

}  // namespace lyravine::files
