// The tables of the SQLite engine and the settings every connection needs.
#pragma once

#include "core/status.h"
#include "store/sqlite/connection.h"

namespace lyravine::store::sqlite {

// Sets up the writing connection: WAL journal, fully synchronous commits (an acknowledged
// commit survives power loss), and the schema, created on first use. Fails when the file is
// not a store or was written by a newer schema.
Status PrepareWriter(Connection& connection, const std::string& path_for_messages);

// Sets up a reading connection: it refuses writes.
Status PrepareReader(Connection& connection);

}  // namespace lyravine::store::sqlite
