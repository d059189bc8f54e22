// The embedded storage engine: one SQLite database file, lyravine.db, in the data directory.
#pragma once

#include <filesystem>
#include <memory>

#include "core/status.h"
#include "store/engine.h"

namespace lyravine::store {

// Opens the store in `data_dir`, creating the directory and the database when missing.
// Fails with failed-precondition and a message naming the file when the directory cannot be
// made or written, the file is not a store, or a newer version wrote it.
Result<std::unique_ptr<Engine>> OpenSqliteEngine(const std::filesystem::path& data_dir);

}  // namespace lyravine::store
