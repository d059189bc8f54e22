// Applying one write to the stored state of its document: pure functions, no I/O.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "docs/write.h"

namespace lyravine::docs {

// Checks the shape of a whole commit before anything is read: at most
// limits::kMaxWritesPerCommit writes, document paths, non-empty field paths, well-formed
// transforms only on set and update, and no transform on a field that the write's own field
// mask (its update paths, its merge mask or the leaf paths of a merged set) overlaps.
// Invalid-argument otherwise.
Status ValidateWrites(const std::vector<Write>& writes);
Status ValidateWrite(const Write& write);

// Checks `precondition` against the stored document (nullptr when absent): not-found for an
// unmet `exists: true`, already-exists for an unmet `exists: false`, aborted for another version.
Status CheckPrecondition(const Write& write, const Document* stored);

// The fields of the document after `write` (precondition included), or nullopt when the
// write leaves no document. `stored` is nullptr when the document is absent; `commit_time` is
// the value of server timestamps. A verify answers the stored fields unchanged.
// REQUIRES: ValidateWrite(write).ok().
Result<std::optional<Map>> ApplyWrite(const Write& write, const Document* stored,
                                      Timestamp commit_time);

// Checks a document about to be stored: every field nested at most limits::kMaxValueDepth
// deep, no array longer than limits::kMaxArrayElements and at most
// limits::kMaxIndexEntriesPerDocument index entries (invalid-argument), and its encoded fields
// at most limits::kMaxDocumentBytes (resource-exhausted).
Status CheckDocumentLimits(const ResourcePath& path, const Map& fields, std::size_t encoded_bytes);

}  // namespace lyravine::docs
