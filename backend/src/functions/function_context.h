// What functions and triggers act through: the database, with service rights, and the clock.
#pragma once

#include "core/clock.h"
#include "docs/database.h"

namespace lyravine::functions {

struct FunctionContext {
  docs::Database& database;
  Clock& clock;
};

}  // namespace lyravine::functions
