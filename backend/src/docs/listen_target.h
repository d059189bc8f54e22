// Checking listen targets and naming them, so that listeners of the same target share state.
#pragma once

#include <string>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::docs {

// Invalid-argument unless exactly one of a document path and a valid query is given.
Status ValidateListenTarget(const ListenTarget& target);

// A string that is equal for two targets exactly when they name the same document or the same
// query (same collection, filters, order, limit and cursors, values compared with their types).
// REQUIRES: ValidateListenTarget(target).ok().
std::string ListenTargetKey(const ListenTarget& target);

}  // namespace lyravine::docs
