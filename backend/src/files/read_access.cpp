/*
 * Decides reads of protected objects by reading the relevant database records on every call.
 * CheckRead classifies the path with FindStoragePlace, lets through paths readable by address,
 * paths outside the table and the uploader, then dispatches on the access kind. Song audio goes to
 * HearsSong, which tries the artist, a fan_of record and finally HearsInLiveParty; Inner Circle
 * media goes to IsPremiumFan. ReadDocument turns a path that cannot name a document into absence,
 * so odd ids simply fail these checks while database errors still propagate.
 */
#include "files/read_access.h"

#include "files/storage_paths.h"
#include "query/query.h"

namespace lyravine::files {
namespace {

// The path is cut to 200 bytes to keep the message bounded; shorter paths are used whole.
Status Refused(std::string_view path, std::string_view who) {
  return Status(Code::kPermissionDenied,
                "object " + std::string(path.substr(0, 200)) + " is only for " + std::string(who));
}

// The document at `path`, or nullopt when it is absent or `path` is no document path (an id
// taken from an object path or a record that could never name a document).
Result<std::optional<Document>> ReadDocument(docs::Database& database, const std::string& path) {
  Result<ResourcePath> parsed = ResourcePath::ParseDocument(path);
  // A parse failure yields an empty optional rather than an error; errors from Get still return
  // through the macro.
  if (!parsed.ok()) return std::optional<Document>();
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(*parsed));
  return std::move(read.document);
}

std::optional<std::string> StringField(const Document& document, std::string_view name) {
  const auto found = document.fields.find(name);
  // A missing field and a non-string value are treated alike.
  if (found == document.fields.end() || !found->second.is_string()) return std::nullopt;
  return found->second.string();
}

std::optional<std::string> StringField(const std::optional<Document>& document,
                                       std::string_view name) {
  if (!document) return std::nullopt;
  return StringField(*document, name);
}

// True only when the field is an array holding `text` as a string element; any other field type
// gives false.
bool HoldsText(const Document& document, std::string_view name, const std::string& text) {
  const auto found = document.fields.find(name);
  if (found == document.fields.end() || !found->second.is_array()) return false;
  for (const Value& item : found->second.array()) {
    if (item.is_string() && item.string() == text) return true;
  }
  return false;
}

// Whether `reader` is in a live party whose queue holds the song: on its host side (`artistID`,
// `coHostIDs`) or admitted as a guest (a participant record). The party plays to all of them.
Result<bool> HearsInLiveParty(docs::Database& database, const std::string& reader,
                              const std::string& song_id) {
  query::Query query;
  // Only parties that are live and whose trackIds array contains the song are returned; both
  // filters must hold.
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection("listeningParties"));
  query.filters.push_back(
      {FieldPath({"trackIds"}), query::Operator::kArrayContains, Value(song_id)});
  query.filters.push_back({FieldPath({"status"}), query::Operator::kEqual, Value("live")});
  LV_ASSIGN_OR_RETURN(std::vector<Document> parties, database.RunQuery(query));
  for (const Document& party : parties) {
    // Comparing the optional to `reader` is false when artistID is absent, so such a party can
    // match only through coHostIDs or a participant record.
    if (StringField(party, "artistID") == reader || HoldsText(party, "coHostIDs", reader)) {
      return true;
    }
    // Reads the participant record named by the reader's uid beneath this party's document, one
    // read for each party whose host side did not match.
    LV_ASSIGN_OR_RETURN(std::optional<Document> guest,
                        ReadDocument(database, party.path.ToString() + "/participants/" + reader));
    if (guest) return true;
  }
  return false;
}

Result<bool> HearsSong(docs::Database& database, const std::string& reader,
                       const std::string& song_id) {
  // An absent song or a missing or empty artistID refuses everyone here; CheckRead has already let
  // the uploader through.
  LV_ASSIGN_OR_RETURN(std::optional<Document> song, ReadDocument(database, "songs/" + song_id));
  const std::optional<std::string> artist = StringField(song, "artistID");
  if (!artist || artist->empty()) return false;
  if (*artist == reader) return true;
  // The supporter record only has to exist; none of its fields are read.
  LV_ASSIGN_OR_RETURN(std::optional<Document> support,
                      ReadDocument(database, "users/" + reader + "/fan_of/" + *artist));
  if (support) return true;
  // The party check comes last because it costs a query plus a read per matching party.
  return HearsInLiveParty(database, reader, song_id);
}

Result<bool> IsPremiumFan(docs::Database& database, const std::string& reader,
                          const std::string& artist) {
  // The artist reads their own media without any lookup.
  if (reader == artist) return true;
  LV_ASSIGN_OR_RETURN(std::optional<Document> fan,
                      ReadDocument(database, "users/" + artist + "/fans/" + reader));
  // The fan record must exist and its tier be exactly "premium"; an absent record, a non-string
  // tier or any other tier refuses.
  return StringField(fan, "tier") == "premium";
}

}  // namespace

Status CheckRead(docs::Database& database, const std::optional<std::string>& reader,
                 std::string_view path, std::string_view uploader) {
  const std::optional<StoragePlace> place = FindStoragePlace(path);
  // Paths outside the storage table and address-readable places are not restricted by this check.
  if (!place || place->read == ReadAccess::kAddress) return Status::Ok();
  // The reader must be non-empty, so an empty uploader never matches a caller without a uid.
  if (reader && !reader->empty() && *reader == uploader) return Status::Ok();
  const bool listener = place->read == ReadAccess::kListener;
  const std::string_view who =
      listener ? "the song's artist and supporters" : "the artist's premium fans";
  // Callers without credentials are refused before any database read.
  if (!reader || reader->empty()) return Refused(path, who);
  // For kListener places subject is the song id, for kPremium places the artist's uid, as set by
  // FindStoragePlace.
  LV_ASSIGN_OR_RETURN(bool allowed, listener ? HearsSong(database, *reader, place->subject)
                                             : IsPremiumFan(database, *reader, place->subject));
  return allowed ? Status::Ok() : Refused(path, who);
}

}  // namespace lyravine::files
