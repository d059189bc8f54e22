/*
 * Opens the SQLite-backed store and reads its newest committed version, so that DatabaseImpl
 * numbers new commits on from it. It also gives a blocking Commit built on CommitAsync.
 */
#include "docs/database.h"

#include <future>

#include "docs/database_impl.h"
#include "store/sqlite/sqlite_engine.h"

namespace lyravine::docs {
namespace {

// The clock of databases opened without one; it holds no state.
SystemClock& DefaultClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace

Result<std::unique_ptr<Database>> Database::Open(const DatabaseOptions& options) {
  LV_ASSIGN_OR_RETURN(std::unique_ptr<store::Engine> engine,
                      store::OpenSqliteEngine(options.data_dir));
  int64_t last_version = 0;
  {
    LV_ASSIGN_OR_RETURN(std::unique_ptr<store::ReadView> view, engine->BeginRead());
    LV_ASSIGN_OR_RETURN(last_version, view->LastVersion());
  }
  Clock& clock = options.clock != nullptr ? *options.clock : DefaultClock();
  return std::unique_ptr<Database>(
      std::make_unique<DatabaseImpl>(std::move(engine), clock, last_version));
}

Result<CommitResult> Database::Commit(std::vector<Write> writes) {
  std::promise<Result<CommitResult>> answer;
  std::future<Result<CommitResult>> future = answer.get_future();
  CommitAsync(std::move(writes),
              [&answer](Result<CommitResult> result) { answer.set_value(std::move(result)); });
  // Blocks until `done` sets the promise; after Shutdown that happens inside CommitAsync, so get
  // returns at once.
  return future.get();
}

}  // namespace lyravine::docs
