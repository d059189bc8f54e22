// Running the writes of one logical commit against a storage write transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "core/status.h"
#include "docs/live_query.h"
#include "docs/write.h"
#include "store/engine.h"

namespace lyravine::docs {

// Applies `writes` in order inside `txn`, each seeing the ones before it: reads every document,
// checks its precondition, stores the new state at `version` with `commit_time` as update time
// (and as create time for new documents) and keeps its index entries in step. Answers the
// final state of every document the writes changed, in the order first written; a verify or
// the deletion of an absent document changes nothing. On error the caller rolls `txn` back to
// where this started. REQUIRES: ValidateWrites(writes).ok().
Result<std::vector<ChangedDocument>> WriteCommit(store::WriteTransaction& txn,
                                                 const std::vector<Write>& writes, int64_t version,
                                                 Timestamp commit_time);

}  // namespace lyravine::docs
