/*
 * Keeps what an operator recorded about a picture as one document per SHA-256 fingerprint in the
 * `__moderation` collection. RecordPath checks a fingerprint and builds the document path that
 * Find, Put and Remove use. Encode and Decode convert between a ModerationRecord and the
 * document's field map, both driven by the kCategories table so that stored names match. Put takes
 * recordedAt from a server-timestamp transform in the same commit, never from the record. Decode
 * tolerates missing or malformed fields.
 */
#include "services/moderation_records.h"

#include <array>
#include <utility>

#include "core/resource_path.h"

namespace lyravine::services {
namespace {

constexpr std::string_view kCollection = "__moderation";

// LikelihoodName and ParseLikelihood both search this table, so an enumerator without an entry
// here names as "UNKNOWN" and cannot be parsed back.
constexpr std::array<std::pair<Likelihood, std::string_view>, 6> kLikelihoodNames = {{
    {Likelihood::kUnknown, "UNKNOWN"},
    {Likelihood::kVeryUnlikely, "VERY_UNLIKELY"},
    {Likelihood::kUnlikely, "UNLIKELY"},
    {Likelihood::kPossible, "POSSIBLE"},
    {Likelihood::kLikely, "LIKELY"},
    {Likelihood::kVeryLikely, "VERY_LIKELY"},
}};

// The five categories with their stored field names, so that encoding and decoding agree.
constexpr std::array<std::pair<std::string_view, Likelihood SafeSearch::*>, 5> kCategories = {{
    {"adult", &SafeSearch::adult},
    {"spoof", &SafeSearch::spoof},
    {"medical", &SafeSearch::medical},
    {"violence", &SafeSearch::violence},
    {"racy", &SafeSearch::racy},
}};

// Only exactly 64 characters from 0-9 and a-f pass. An uppercase digest or one of 63 characters is
// refused.
bool IsFingerprint(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Checking first keeps the id to hex digits, so it cannot contain "/" and the path always names a
// document directly in the collection. The message quotes at most 100 characters of the input.
Result<ResourcePath> RecordPath(std::string_view sha256) {
  if (!IsFingerprint(sha256)) {
    return InvalidArgument("a picture fingerprint is 64 lowercase hex digits, got \"" +
                           std::string(sha256.substr(0, 100)) + "\"");
  }
  return ResourcePath::ParseDocument(std::string(kCollection) + "/" + std::string(sha256));
}

// The fingerprint is not stored as a field because it is the document id. recordedAt is not
// written here; Put adds it as a transform.
Map Encode(const ModerationRecord& record) {
  Map fields;
  for (const auto& [name, member] : kCategories) {
    fields[std::string(name)] = std::string(LikelihoodName(record.safe_search.*member));
  }
  Array labels;
  for (const std::string& label : record.labels) labels.emplace_back(label);
  fields["labels"] = std::move(labels);
  fields["fileName"] = record.file_name;
  return fields;
}

// Records are written only by Put; a field that is missing or unreadable reads as the value a
// picture without a record gets, so a damaged record never blocks the check.
ModerationRecord Decode(const Document& document) {
  ModerationRecord record;
  // The fingerprint comes back from the document id, not from a field.
  record.sha256 = document.path.id();
  const Map& fields = document.fields;
  for (const auto& [name, member] : kCategories) {
    const auto found = fields.find(name);
    // A missing or non-string field keeps the SafeSearch default of VERY_UNLIKELY. A string that
    // names no likelihood, such as "likely", becomes UNKNOWN.
    if (found == fields.end() || !found->second.is_string()) continue;
    Result<Likelihood> likelihood = ParseLikelihood(found->second.string());
    record.safe_search.*member = likelihood.ok() ? *likelihood : Likelihood::kUnknown;
  }
  if (auto labels = fields.find("labels"); labels != fields.end() && labels->second.is_array()) {
    for (const Value& label : labels->second.array()) {
      // Non-string elements are dropped, and the others keep their stored order.
      if (label.is_string()) record.labels.push_back(label.string());
    }
  }
  if (auto name = fields.find("fileName"); name != fields.end() && name->second.is_string()) {
    record.file_name = name->second.string();
  }
  // Without a timestamp field, recorded_at stays default-constructed.
  if (auto at = fields.find("recordedAt"); at != fields.end() && at->second.is_timestamp()) {
    record.recorded_at = at->second.timestamp();
  }
  return record;
}

}  // namespace

std::string_view LikelihoodName(Likelihood likelihood) {
  for (const auto& [value, name] : kLikelihoodNames) {
    if (value == likelihood) return name;
  }
  // Reached only for a value missing from kLikelihoodNames.
  return "UNKNOWN";
}

// The match is exact and case-sensitive. The error quotes at most 100 characters of the name.
Result<Likelihood> ParseLikelihood(std::string_view name) {
  for (const auto& [value, known] : kLikelihoodNames) {
    if (known == name) return value;
  }
  return InvalidArgument("unknown likelihood \"" + std::string(name.substr(0, 100)) +
                         "\"; use VERY_UNLIKELY, UNLIKELY, POSSIBLE, LIKELY, VERY_LIKELY or "
                         "UNKNOWN");
}

Result<std::optional<ModerationRecord>> ModerationRecords::Find(std::string_view sha256) {
  // A malformed fingerprint fails here with invalid-argument before any database read.
  LV_ASSIGN_OR_RETURN(ResourcePath path, RecordPath(sha256));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(path));
  // An absent document is an empty optional, not an error.
  if (!read.document) return std::optional<ModerationRecord>();
  return std::optional<ModerationRecord>(Decode(*read.document));
}

Status ModerationRecords::Put(const ModerationRecord& record) {
  docs::Write write;
  // The record's own recorded_at is ignored; the transform below sets the stored value.
  LV_ASSIGN_OR_RETURN(write.path, RecordPath(record.sha256));
  write.fields = Encode(record);
  docs::FieldTransform stamp;
  stamp.kind = docs::FieldTransform::Kind::kServerTimestamp;
  LV_ASSIGN_OR_RETURN(stamp.field, FieldPath::Parse("recordedAt"));
  write.transforms.push_back(std::move(stamp));
  return database_.Commit({std::move(write)}).status();
}

Status ModerationRecords::Remove(std::string_view sha256) {
  docs::Write write;
  write.kind = docs::Write::Kind::kDelete;
  LV_ASSIGN_OR_RETURN(write.path, RecordPath(sha256));
  // With this precondition, deleting an absent record fails the commit instead of succeeding
  // silently.
  write.precondition.exists = true;
  Status status = database_.Commit({std::move(write)}).status();
  // The not-found from the failed precondition is replaced by one naming the fingerprint. Other
  // failures pass through unchanged.
  if (status.code() == Code::kNotFound) {
    return NotFound("no moderation record for the picture " + std::string(sha256));
  }
  return status;
}

Result<std::vector<ModerationRecord>> ModerationRecords::List() {
  LV_ASSIGN_OR_RETURN(ResourcePath collection, ResourcePath::ParseCollection(kCollection));
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.List(collection));
  std::vector<ModerationRecord> records;
  records.reserve(documents.size());
  // Every document is decoded leniently, so one damaged record never fails the listing. The order
  // is whatever database_.List returns.
  for (const Document& document : documents) records.push_back(Decode(document));
  return records;
}

}  // namespace lyravine::services
