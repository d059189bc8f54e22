/*
 * Turns one write into the next state of its document, with no I/O. ValidateWrites and
 * ValidateWrite check a commit's shape before anything is read, including that no transform
 * touches a path the write sets from its own data, and ApplyWrite relies on that check. ApplyWrite
 * checks the precondition against the stored document, builds the new fields from the write's kind
 * and merge mode, and runs the transforms last. CheckDocumentLimits is a separate check on the
 * document about to be stored, with its encoded size given by the caller.
 */
#include "docs/apply_write.h"

#include <algorithm>
#include <string>

#include "core/field_path.h"
#include "core/limits.h"
#include "docs/transforms.h"

namespace lyravine::docs {
namespace {

// The paths a write sets from its own data, which its transforms may not overlap. A plain
// set has none: it replaces the whole document before the transforms run.
std::vector<FieldPath> OwnFieldMask(const Write& write) {
  // An update's own fields are its update paths, so {"m.n": 1} masks m.n.
  if (write.kind == Write::Kind::kUpdate) {
    std::vector<FieldPath> mask;
    mask.reserve(write.updates.size());
    for (const auto& [path, value] : write.updates) mask.push_back(path);
    return mask;
  }
  // Delete and verify set no fields of their own, and CheckTransforms refuses their transforms
  // before calling this.
  if (write.kind != Write::Kind::kSet) return {};
  switch (write.merge) {
    case Write::Merge::kNone:
      return {};
    case Write::Merge::kAll:
      // Only leaves count, not the maps above them, so a transform on m.b may sit beside a merged
      // m.a.
      return LeafPaths(write.fields);
    case Write::Merge::kMask:
      return write.merge_mask;
  }
  return {};
}

// True when some path of the sorted `mask` equals, contains or lies below `field`.
bool Overlaps(const std::vector<FieldPath>& mask, const FieldPath& field) {
  // Paths below `field` sort right after it, so one lookup finds both equal and deeper ones.
  auto it = std::lower_bound(mask.begin(), mask.end(), field);
  // For example, with mask {"m.n"} and field "m", lower_bound lands on m.n, which "m" prefixes, so
  // a transform above a written field is refused.
  if (it != mask.end() && field.IsPrefixOf(*it)) return true;
  std::vector<std::string> prefix;
  // This walks every proper ancestor, stopping one segment short because the field itself was
  // covered above. For example, field "m.n" with mask {"m"} finds "m" on the first pass.
  for (std::size_t i = 0; i + 1 < field.segments().size(); ++i) {
    prefix.push_back(field.segments()[i]);
    if (std::binary_search(mask.begin(), mask.end(), FieldPath(prefix))) return true;
  }
  return false;
}

Status CheckTransforms(const Write& write) {
  // This is checked before the kind, so a delete or verify without transforms passes.
  if (write.transforms.empty()) return Status::Ok();
  if (write.kind != Write::Kind::kSet && write.kind != Write::Kind::kUpdate) {
    return InvalidArgument("only set and update writes take transforms (" + write.path.ToString() +
                           ")");
  }
  std::vector<FieldPath> mask = OwnFieldMask(write);
  // Both lookups in Overlaps are binary searches and need the mask sorted.
  std::sort(mask.begin(), mask.end());
  for (const FieldTransform& transform : write.transforms) {
    LV_RETURN_IF_ERROR(ValidateTransform(transform));
    if (Overlaps(mask, transform.field)) {
      return InvalidArgument("field \"" + transform.field.ToString() + "\" of " +
                             write.path.ToString() + " is both written and transformed");
    }
  }
  return Status::Ok();
}

Map MergeInto(const Document* stored, const Write& write) {
  // The stored fields are copied, so fields the data does not name survive; an absent document
  // starts empty.
  Map fields = stored != nullptr ? stored->fields : Map{};
  for (const FieldPath& leaf : LeafPaths(write.fields)) {
    // Each leaf comes from write.fields, so GetField finds it. Setting leaf by leaf makes the
    // merge deep, keeping meta.key when only meta.bpm is sent.
    SetField(fields, leaf, *GetField(write.fields, leaf));
  }
  return fields;
}

Result<Map> MergeMaskInto(const Document* stored, const Write& write) {
  // Data at unmasked paths is ignored, such as plays: 99 beside a mask of title.
  Map fields = stored != nullptr ? stored->fields : Map{};
  for (const FieldPath& path : write.merge_mask) {
    const Value* value = GetField(write.fields, path);
    // A masked path missing from the data is an error, not a delete of that field.
    if (value == nullptr) {
      return InvalidArgument("merge field \"" + path.ToString() + "\" of " + write.path.ToString() +
                             " has no value in the data");
    }
    SetField(fields, path, *value);
  }
  return fields;
}

// The length of the longest array in `value`, itself included, at any depth.
std::size_t LongestArray(const Value& value) {
  std::size_t longest = 0;
  if (value.is_array()) {
    longest = value.array().size();
    // For example, Array{1, Array{1, 2, 3}} gives 3: the outer length 2 loses to the inner 3.
    for (const Value& element : value.array()) longest = std::max(longest, LongestArray(element));
  } else if (value.is_map()) {
    for (const auto& [name, field] : value.map()) longest = std::max(longest, LongestArray(field));
  }
  return longest;
}

// The index entries of a field holding `value`, as store/index_encoding.h makes them: one for
// the field, one per array element, and those of every field of a map. Duplicate elements are
// counted too, so this is an upper bound that needs no encoding.
std::size_t CountIndexEntries(const Value& value) {
  std::size_t count = 1;
  if (value.is_array()) {
    // Each element adds one entry and is not walked further, while maps recurse. For example,
    // Map{a: 1, b: Array{1, 2}} counts 1 + 1 + (1 + 2) = 5.
    count += value.array().size();
  } else if (value.is_map()) {
    for (const auto& [name, field] : value.map()) count += CountIndexEntries(field);
  }
  return count;
}

}  // namespace

Status ValidateWrite(const Write& write) {
  if (!write.path.is_document()) {
    return InvalidArgument("\"" + write.path.ToString() + "\" is not a document path");
  }
  for (const auto& [path, value] : write.updates) {
    if (path.empty())
      return InvalidArgument("an update of " + write.path.ToString() + " has an empty field path");
  }
  for (const FieldPath& path : write.merge_mask) {
    if (path.empty())
      return InvalidArgument("the merge mask of " + write.path.ToString() +
                             " has an empty field path");
  }
  return CheckTransforms(write);
}

Status ValidateWrites(const std::vector<Write>& writes) {
  // The count is checked before any single write is looked at.
  if (writes.size() > limits::kMaxWritesPerCommit) {
    return InvalidArgument("a commit holds at most " + std::to_string(limits::kMaxWritesPerCommit) +
                           " writes, not " + std::to_string(writes.size()));
  }
  for (const Write& write : writes) LV_RETURN_IF_ERROR(ValidateWrite(write));
  return Status::Ok();
}

Status CheckPrecondition(const Write& write, const Document* stored) {
  const Precondition& precondition = write.precondition;
  // exists is checked before version, so an unmet exists is reported even when a version is also
  // given.
  if (precondition.exists.has_value() && *precondition.exists != (stored != nullptr)) {
    if (*precondition.exists) {
      return NotFound("document " + write.path.ToString() + " does not exist");
    }
    return {Code::kAlreadyExists, "document " + write.path.ToString() + " already exists"};
  }
  // An absent document counts as version 0, so a precondition of version 0 requires that no
  // document exists.
  const int64_t version = stored != nullptr ? stored->version : 0;
  if (precondition.version.has_value() && *precondition.version != version) {
    return {Code::kAborted, "document " + write.path.ToString() + " is at version " +
                                std::to_string(version) + ", not " +
                                std::to_string(*precondition.version)};
  }
  return Status::Ok();
}

Result<std::optional<Map>> ApplyWrite(const Write& write, const Document* stored,
                                      Timestamp commit_time) {
  // The precondition runs first for every kind; with none set, deleting an absent document
  // succeeds.
  LV_RETURN_IF_ERROR(CheckPrecondition(write, stored));
  Map fields;
  switch (write.kind) {
    // ValidateWrite refuses transforms on delete and verify, so returning before the loop below
    // skips none.
    case Write::Kind::kDelete:
      return std::optional<Map>();
    case Write::Kind::kVerify:
      return stored != nullptr ? std::optional<Map>(stored->fields) : std::nullopt;
    case Write::Kind::kUpdate:
      if (stored == nullptr) {
        return NotFound("no document to update at " + write.path.ToString());
      }
      // Only the listed paths change; an empty update list leaves the stored fields as they are.
      fields = stored->fields;
      for (const auto& [path, value] : write.updates) SetField(fields, path, value);
      break;
    case Write::Kind::kSet:
      if (write.merge == Write::Merge::kAll) {
        fields = MergeInto(stored, write);
      } else if (write.merge == Write::Merge::kMask) {
        LV_ASSIGN_OR_RETURN(fields, MergeMaskInto(stored, write));
      } else {
        // A plain set drops every stored field it does not name.
        fields = write.fields;
      }
      break;
  }
  // Runs on the merged result, with commit_time as the value of server timestamps; validation
  // keeps these paths apart from the write's own fields.
  for (const FieldTransform& transform : write.transforms) {
    ApplyTransform(transform, commit_time, fields);
  }
  return std::optional<Map>(std::move(fields));
}

Status CheckDocumentLimits(const ResourcePath& path, const Map& fields, std::size_t encoded_bytes) {
  std::size_t index_entries = 0;
  // Depth and array length are checked per top-level field so the error can name it, while index
  // entries are summed over all fields.
  for (const auto& [name, value] : fields) {
    const std::string field =
        "field \"" + FieldPath({name}).ToString() + "\" of " + path.ToString();
    // Depth is per field, so the document map adds no level: 1 wrapped in kMaxValueDepth arrays
    // passes.
    if (value.Depth() > limits::kMaxValueDepth) {
      return InvalidArgument(field + " is nested deeper than " +
                             std::to_string(limits::kMaxValueDepth) + " levels");
    }
    if (const std::size_t longest = LongestArray(value); longest > limits::kMaxArrayElements) {
      return InvalidArgument(field + " holds an array of " + std::to_string(longest) +
                             " elements, more than the " +
                             std::to_string(limits::kMaxArrayElements) + " allowed");
    }
    index_entries += CountIndexEntries(value);
  }
  if (index_entries > limits::kMaxIndexEntriesPerDocument) {
    return InvalidArgument("document " + path.ToString() + " has " + std::to_string(index_entries) +
                           " index entries, more than the " +
                           std::to_string(limits::kMaxIndexEntriesPerDocument) + " allowed");
  }
  // Size comes last and is reported as resource-exhausted rather than invalid-argument.
  if (encoded_bytes > limits::kMaxDocumentBytes) {
    return {Code::kResourceExhausted, "document " + path.ToString() + " is " +
                                          std::to_string(encoded_bytes) + " bytes, more than the " +
                                          std::to_string(limits::kMaxDocumentBytes) + " allowed"};
  }
  return Status::Ok();
}

}  // namespace lyravine::docs
