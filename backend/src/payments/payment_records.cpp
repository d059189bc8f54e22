/*
 * Helpers shared by the payment code. Path builders validate ids before joining them into document
 * paths. Readers pull one typed field out of a document read, with a fallback value. Write
 * builders set a version precondition on each write. The readers treat a missing document, a
 * missing field and a field of another type alike, so callers cannot tell these cases apart.
 */
#include "payments/payment_records.h"

#include "core/random.h"

namespace lyravine::payments {
namespace {

// Length of the random part of secret ids. NewSecretId puts the prefix before it, so a
// three-character prefix gives 35 characters.
constexpr std::size_t kSecretIdChars = 32;

// Null for a missing document or field.
const Value* FieldOf(const docs::DocumentRead& read, std::string_view field) {
  if (!read.document) return nullptr;
  const auto found = read.document->fields.find(field);
  return found == read.document->fields.end() ? nullptr : &found->second;
}

Result<ResourcePath> Join(std::string_view text) { return ResourcePath::ParseDocument(text); }

}  // namespace

// Only the id is validated; the collection is used as given.
Result<ResourcePath> RecordPath(std::string_view collection, std::string_view id) {
  LV_RETURN_IF_ERROR(ValidateId(id));
  return Join(std::string(collection) + "/" + std::string(id));
}

Result<ResourcePath> UserPath(std::string_view uid) { return RecordPath("users", uid); }

Result<ResourcePath> FansPath(std::string_view artist, std::string_view fan) {
  LV_RETURN_IF_ERROR(ValidateId(artist));
  LV_RETURN_IF_ERROR(ValidateId(fan));
  return Join("users/" + std::string(artist) + "/fans/" + std::string(fan));
}

Result<ResourcePath> FanOfPath(std::string_view fan, std::string_view artist) {
  LV_RETURN_IF_ERROR(ValidateId(artist));
  LV_RETURN_IF_ERROR(ValidateId(fan));
  return Join("users/" + std::string(fan) + "/fan_of/" + std::string(artist));
}

// Fan comes before artist, so the id is ordered: SubscriptionId("a", "b") is "a|b", never "b|a".
std::string SubscriptionId(std::string_view fan, std::string_view artist) {
  return std::string(fan) + "|" + std::string(artist);
}

std::string NewSecretId(std::string_view prefix) {
  return std::string(prefix) + GenerateAlphanumericId(kSecretIdChars);
}

std::string TextOf(const docs::DocumentRead& read, std::string_view field) {
  const Value* value = FieldOf(read, field);
  // A missing or non-text field reads as empty text, just as IntegerOf reads 0 in the same cases.
  return value != nullptr && value->is_string() ? value->string() : std::string();
}

int64_t IntegerOf(const docs::DocumentRead& read, std::string_view field) {
  const Value* value = FieldOf(read, field);
  return value != nullptr && value->is_integer() ? value->integer() : 0;
}

std::optional<Timestamp> TimeOf(const docs::DocumentRead& read, std::string_view field) {
  const Value* value = FieldOf(read, field);
  if (value == nullptr || !value->is_timestamp()) return std::nullopt;
  return value->timestamp();
}

const Map* MapOf(const docs::DocumentRead& read, std::string_view field) {
  const Value* value = FieldOf(read, field);
  // The pointer refers into the read's document and is valid only while `read` lives.
  return value != nullptr && value->is_map() ? &value->map() : nullptr;
}

std::string DisplayName(const docs::DocumentRead& user) {
  // artistName wins over name; when both are empty or absent a fixed phrase is used.
  if (std::string artist = TextOf(user, "artistName"); !artist.empty()) return artist;
  if (std::string name = TextOf(user, "name"); !name.empty()) return name;
  return "a Lyravine user";
}

// SetIfVersion leaves kind at its default and passes the whole field map. The other builders set
// kind explicitly, and all of them put the caller's version in precondition.version.
docs::Write SetIfVersion(const ResourcePath& path, Map fields, int64_t version) {
  docs::Write write;
  write.path = path;
  write.fields = std::move(fields);
  write.precondition.version = version;
  return write;
}

docs::Write UpdateIfVersion(const ResourcePath& path, const Map& changes, int64_t version) {
  docs::Write write;
  write.kind = docs::Write::Kind::kUpdate;
  write.path = path;
  // Each key becomes a one-segment FieldPath, so every change names a top-level field.
  for (const auto& [name, value] : changes) write.updates.emplace_back(FieldPath({name}), value);
  write.precondition.version = version;
  return write;
}

docs::Write DeleteIfVersion(const ResourcePath& path, int64_t version) {
  docs::Write write;
  write.kind = docs::Write::Kind::kDelete;
  write.path = path;
  write.precondition.version = version;
  return write;
}

// Carries only path, kind and version precondition: no fields, updates or transforms.
docs::Write VerifyVersion(const ResourcePath& path, int64_t version) {
  docs::Write write;
  write.kind = docs::Write::Kind::kVerify;
  write.path = path;
  write.precondition.version = version;
  return write;
}

// Appends a server-timestamp transform, so the field gets the commit time instead of a time
// computed here.
void StampCommitTime(docs::Write& write, std::string_view field) {
  docs::FieldTransform stamp;
  stamp.kind = docs::FieldTransform::Kind::kServerTimestamp;
  stamp.field = FieldPath({std::string(field)});
  write.transforms.push_back(std::move(stamp));
}

bool Retryable(const Status& status) {
  // Only aborted and not-found count as retryable; every other code does, including ok, does not.
  return status.code() == Code::kAborted || status.code() == Code::kNotFound;
}

}  // namespace lyravine::payments
