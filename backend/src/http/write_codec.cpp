/*
 * Decodes the JSON wire form of commits and batch reads into docs::Write values and resource
 * paths. DecodeWrite chooses the write kind from whichever kind key is present and refuses keys
 * that kind does not take. It then reads the path and decodes fields, merge, transforms and
 * precondition in that order; each helper either fills the same Write or returns its part. Every
 * error goes through ErrorAt with a place built by Member and Element, so a message names the
 * exact spot, such as "writes[0].transforms[0].field". The two Parse functions check the outer
 * object and the array size before decoding any element.
 */
#include "http/write_codec.h"

#include <string>
#include <utility>

#include "core/limits.h"
#include "core/value_codec.h"
#include "http/json_reader.h"

namespace lyravine::http {
namespace {

using Kind = docs::FieldTransform::Kind;

// Maps each kind key to its write kind. Table order also decides how a "has both" error names the
// keys: set and update give "has both \"set\" and \"update\"".
struct WriteKind {
  std::string_view key;
  docs::Write::Kind kind;
};
constexpr WriteKind kWriteKinds[] = {{"set", docs::Write::Kind::kSet},
                                     {"update", docs::Write::Kind::kUpdate},
                                     {"delete", docs::Write::Kind::kDelete},
                                     {"verify", docs::Write::Kind::kVerify}};

struct TransformKind {
  std::string_view key;
  Kind kind;
};
// Entries are tried in this order. DecodeTransform has already required exactly one operation key,
// so exactly one entry matches.
constexpr TransformKind kTransformKinds[] = {{"increment", Kind::kIncrement},
                                             {"serverTimestamp", Kind::kServerTimestamp},
                                             {"arrayUnion", Kind::kArrayUnion},
                                             {"arrayRemove", Kind::kArrayRemove},
                                             {"delete", Kind::kDelete}};

Result<docs::Precondition> DecodePrecondition(const nlohmann::json& json,
                                              const std::string& where) {
  // Unknown keys are refused first, so a misspelled key fails instead of being ignored.
  LV_RETURN_IF_ERROR(CheckObject(json, where, {"exists", "version"}));
  docs::Precondition precondition;
  if (const nlohmann::json* exists = Find(json, "exists")) {
    LV_ASSIGN_OR_RETURN(precondition.exists, ReadBool(*exists, Member(where, "exists")));
  }
  if (const nlohmann::json* version = Find(json, "version")) {
    LV_ASSIGN_OR_RETURN(int64_t v, ReadInteger(*version, Member(where, "version")));
    // Version 0 is accepted; only negative versions are refused.
    if (v < 0) return ErrorAt(Member(where, "version"), "must not be negative");
    precondition.version = v;
  }
  // The test is on presence, not value, so {"exists": false} alone is enough, while {} is refused.
  if (!precondition.exists && !precondition.version) {
    return ErrorAt(where, "needs \"exists\" or \"version\"");
  }
  return precondition;
}

// The operand of a transform that must be `true`, as in {"serverTimestamp": true}.
Status CheckTrue(const nlohmann::json& json, const std::string& where) {
  // Only the JSON literal true passes; false, 1 and "true" are all refused.
  if (!json.is_boolean() || !json.get<bool>()) return ErrorAt(where, "expected true");
  return Status::Ok();
}

Result<docs::FieldTransform> DecodeTransform(const nlohmann::json& json, const std::string& where) {
  LV_RETURN_IF_ERROR(CheckObject(
      json, where,
      {"field", "increment", "serverTimestamp", "arrayUnion", "arrayRemove", "delete"}));
  const nlohmann::json* field = Find(json, "field");
  // Checked before the key count, so {"increment":1} reports ".field: missing" rather than the
  // count error.
  if (field == nullptr) return ErrorAt(Member(where, "field"), "missing");
  // Unknown keys are already refused and "field" is present, so a size of 2 means exactly one
  // operation key. {"field":"n"} has size 1 and is refused.
  if (json.size() != 2) {
    return ErrorAt(where,
                   "needs exactly one of increment, serverTimestamp, arrayUnion, "
                   "arrayRemove and delete");
  }
  docs::FieldTransform transform;
  LV_ASSIGN_OR_RETURN(transform.field, ReadFieldPath(*field, Member(where, "field")));
  for (const TransformKind& candidate : kTransformKinds) {
    const nlohmann::json* operand = Find(json, candidate.key);
    if (operand == nullptr) continue;
    const std::string operand_where = Member(where, candidate.key);
    transform.kind = candidate.kind;
    switch (candidate.kind) {
      case Kind::kServerTimestamp:
      case Kind::kDelete:
        LV_RETURN_IF_ERROR(CheckTrue(*operand, operand_where));
        break;
      case Kind::kIncrement: {
        LV_ASSIGN_OR_RETURN(transform.operand, ReadValue(*operand, operand_where));
        // ReadValue accepts any value, so an operand such as [1] is read first and only then
        // refused as not a number.
        if (!transform.operand.is_number()) return ErrorAt(operand_where, "expected a number");
        break;
      }
      case Kind::kArrayUnion:
      case Kind::kArrayRemove: {
        // The array check runs first, so an operand such as 1 gets "expected an array". The whole
        // array is kept as one Value operand.
        LV_RETURN_IF_ERROR(CheckArray(*operand, operand_where));
        LV_ASSIGN_OR_RETURN(transform.operand, ReadValue(*operand, operand_where));
        break;
      }
    }
  }
  return transform;
}

Result<Map> DecodeSetFields(const nlohmann::json& json, const std::string& where) {
  Result<Map> fields = DecodeFields(json);
  // DecodeFields reports an error without a place, so its message is wrapped again at `where`.
  if (!fields.ok()) return ErrorAt(where, fields.status().message());
  return fields;
}

Result<std::vector<std::pair<FieldPath, Value>>> DecodeUpdates(const nlohmann::json& json,
                                                               const std::string& where) {
  if (!json.is_object()) return ErrorAt(where, "expected an object of field paths to values");
  std::vector<std::pair<FieldPath, Value>> updates;
  for (const auto& [key, item] : json.items()) {
    // The key is quoted and cut to 100 characters so that a long key cannot swell the message. An
    // empty key shows as fields."".
    const std::string item_where = Member(where, "\"" + key.substr(0, 100) + "\"");
    // Each key is a field path: "counts.2" names two segments, while "`a.b`" keeps the dot inside
    // one segment.
    Result<FieldPath> path = FieldPath::Parse(key);
    if (!path.ok()) return ErrorAt(item_where, path.status().message());
    LV_ASSIGN_OR_RETURN(Value value, ReadValue(item, item_where));
    // Updates follow nlohmann::json object iteration, which is sorted by key, not the order in the
    // request.
    updates.emplace_back(std::move(path).value(), std::move(value));
  }
  return updates;
}

Status DecodeMerge(const nlohmann::json& json, const std::string& where, docs::Write& write) {
  if (json.is_boolean()) {
    // true maps to kAll and false to kNone. An array maps to kMask, with each element read as a
    // field path and appended to merge_mask.
    write.merge = json.get<bool>() ? docs::Write::Merge::kAll : docs::Write::Merge::kNone;
    return Status::Ok();
  }
  if (!json.is_array()) return ErrorAt(where, "expected true, false or an array of field paths");
  write.merge = docs::Write::Merge::kMask;
  for (std::size_t i = 0; i < json.size(); ++i) {
    LV_ASSIGN_OR_RETURN(FieldPath path, ReadFieldPath(json[i], Element(where, i)));
    write.merge_mask.push_back(std::move(path));
  }
  return Status::Ok();
}

Status DecodeTransforms(const nlohmann::json& json, const std::string& where, docs::Write& write) {
  LV_RETURN_IF_ERROR(CheckArray(json, where));
  for (std::size_t i = 0; i < json.size(); ++i) {
    LV_ASSIGN_OR_RETURN(docs::FieldTransform transform,
                        DecodeTransform(json[i], Element(where, i)));
    write.transforms.push_back(std::move(transform));
  }
  return Status::Ok();
}

// Refuses keys that the kind of write does not take, such as "merge" on an update.
Status CheckWriteKeys(const nlohmann::json& json, const std::string& where,
                      docs::Write::Kind kind) {
  // Each kind allows its own key plus those listed. "fields" is shared by set and update but
  // decoded differently later. The final return is reached only for a kind outside these four.
  switch (kind) {
    case docs::Write::Kind::kSet:
      return CheckObject(json, where, {"set", "fields", "merge", "transforms", "precondition"});
    case docs::Write::Kind::kUpdate:
      return CheckObject(json, where, {"update", "fields", "transforms", "precondition"});
    case docs::Write::Kind::kDelete:
      return CheckObject(json, where, {"delete", "precondition"});
    case docs::Write::Kind::kVerify:
      return CheckObject(json, where, {"verify", "precondition"});
  }
  return Status::Ok();
}

}  // namespace

Result<docs::Write> DecodeWrite(const nlohmann::json& json, std::string_view where_view) {
  const std::string where(where_view);
  if (!json.is_object()) return ErrorAt(where, "expected an object");
  const WriteKind* found = nullptr;
  for (const WriteKind& candidate : kWriteKinds) {
    // Every kind key is searched, so two kind keys are an error rather than one silently winning.
    if (Find(json, candidate.key) == nullptr) continue;
    if (found != nullptr) {
      return ErrorAt(where, "has both \"" + std::string(found->key) + "\" and \"" +
                                std::string(candidate.key) + "\"");
    }
    found = &candidate;
  }
  if (found == nullptr) return ErrorAt(where, "needs one of set, update, delete and verify");
  // Keys are checked before anything is read. For example, {"delete":"a/b","fields":{}} fails as
  // an unknown key before its fields are looked at.
  LV_RETURN_IF_ERROR(CheckWriteKeys(json, where, found->kind));

  docs::Write write;
  write.kind = found->kind;
  const std::string path_where = Member(where, found->key);
  // Find cannot return null here, because this key is why `found` was chosen. A collection path
  // such as "a" is refused at ".delete".
  LV_ASSIGN_OR_RETURN(write.path, ReadDocumentPath(*Find(json, found->key), path_where));
  if (const nlohmann::json* fields = Find(json, "fields")) {
    // Set takes a nested object of values, while update takes a flat object of field paths, so
    // "fields" means something different for each kind.
    if (write.kind == docs::Write::Kind::kSet) {
      LV_ASSIGN_OR_RETURN(write.fields, DecodeSetFields(*fields, Member(where, "fields")));
    } else {
      LV_ASSIGN_OR_RETURN(write.updates, DecodeUpdates(*fields, Member(where, "fields")));
    }
  }
  if (const nlohmann::json* merge = Find(json, "merge")) {
    LV_RETURN_IF_ERROR(DecodeMerge(*merge, Member(where, "merge"), write));
  }
  if (const nlohmann::json* transforms = Find(json, "transforms")) {
    LV_RETURN_IF_ERROR(DecodeTransforms(*transforms, Member(where, "transforms"), write));
  }
  if (const nlohmann::json* precondition = Find(json, "precondition")) {
    LV_ASSIGN_OR_RETURN(write.precondition,
                        DecodePrecondition(*precondition, Member(where, "precondition")));
  } else if (write.kind == docs::Write::Kind::kVerify) {
    return ErrorAt(Member(where, "precondition"), "missing; verify needs one");
  }
  return write;
}

Result<std::vector<docs::Write>> ParseCommitRequest(const nlohmann::json& body) {
  // "writes" is the only key allowed at the top level.
  LV_RETURN_IF_ERROR(CheckObject(body, "", {"writes"}));
  const nlohmann::json* writes = Find(body, "writes");
  if (writes == nullptr) return ErrorAt("writes", "missing");
  LV_RETURN_IF_ERROR(CheckArray(*writes, "writes"));
  // The size is checked before decoding, so an oversized commit costs no decoding work. Exactly
  // kMaxWritesPerCommit writes still pass.
  if (writes->size() > limits::kMaxWritesPerCommit) {
    return ErrorAt("writes", "a commit holds at most " +
                                 std::to_string(limits::kMaxWritesPerCommit) + " writes, got " +
                                 std::to_string(writes->size()));
  }
  std::vector<docs::Write> decoded;
  decoded.reserve(writes->size());
  for (std::size_t i = 0; i < writes->size(); ++i) {
    // The first bad write stops parsing, and its index is in the message.
    LV_ASSIGN_OR_RETURN(docs::Write write, DecodeWrite((*writes)[i], Element("writes", i)));
    decoded.push_back(std::move(write));
  }
  return decoded;
}

Result<std::vector<ResourcePath>> ParseBatchGetRequest(const nlohmann::json& body) {
  LV_RETURN_IF_ERROR(CheckObject(body, "", {"paths"}));
  const nlohmann::json* paths = Find(body, "paths");
  if (paths == nullptr) return ErrorAt("paths", "missing");
  LV_RETURN_IF_ERROR(CheckArray(*paths, "paths"));
  // Unlike the commit message, this one does not include the received count.
  if (paths->size() > limits::kMaxBatchGetPaths) {
    return ErrorAt("paths", "a batch read holds at most " +
                                std::to_string(limits::kMaxBatchGetPaths) + " paths");
  }
  std::vector<ResourcePath> decoded;
  decoded.reserve(paths->size());
  for (std::size_t i = 0; i < paths->size(); ++i) {
    // Each element must name a document, so a collection path such as "a/1/b" is refused at its
    // index.
    LV_ASSIGN_OR_RETURN(ResourcePath path, ReadDocumentPath((*paths)[i], Element("paths", i)));
    decoded.push_back(std::move(path));
  }
  return decoded;
}

}  // namespace lyravine::http
