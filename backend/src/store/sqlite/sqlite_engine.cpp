#include "store/sqlite/sqlite_engine.h"

#include <mutex>
#include <system_error>
#include <vector>

#include "store/sqlite/connection.h"
#include "store/sqlite/reads.h"
#include "store/sqlite/schema.h"
#include "store/sqlite/write_transaction.h"

namespace lyravine::store {
namespace {

using sqlite::Connection;

// Idle reading connections kept for reuse; more are opened under load and closed afterwards.
constexpr std::size_t kMaxIdleReaders = 16;

// Reading connections shared by the engine and the views it handed out, so that a view may
// outlive the engine.
class ReaderPool {
 public:
  explicit ReaderPool(std::filesystem::path path) : path_(std::move(path)) {}

  Result<std::unique_ptr<Connection>> Acquire() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        std::unique_ptr<Connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
      }
    }
    LV_ASSIGN_OR_RETURN(std::unique_ptr<Connection> connection,
                        Connection::Open(path_, /*create=*/false));
    LV_RETURN_IF_ERROR(sqlite::PrepareReader(*connection));
    return connection;
  }

  void Release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdleReaders) idle_.push_back(std::move(connection));
  }

 private:
  const std::filesystem::path path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;  // GUARDED_BY(mutex_)
};

// A snapshot: one reading connection inside one read transaction for the view's lifetime.
class SqliteReadView final : public ReadView {
 public:
  SqliteReadView(std::shared_ptr<ReaderPool> pool, std::unique_ptr<Connection> connection)
      : pool_(std::move(pool)),
        connection_(std::move(connection)),
        reads_(*connection_, connection_->committed_collection_ids()) {}

  ~SqliteReadView() override {
    // A connection whose transaction does not end cleanly is not reused.
    if (connection_->Exec("COMMIT").ok()) pool_->Release(std::move(connection_));
  }

  // Starts the read transaction and reads from it at once: SQLite takes the snapshot at the
  // first read, and the view must show the store as of BeginRead.
  Status Start() {
    LV_RETURN_IF_ERROR(connection_->Exec("BEGIN"));
    LV_ASSIGN_OR_RETURN(last_version_, reads_.LastVersion());
    return Status::Ok();
  }

  Result<std::optional<StoredDocument>> Get(const ResourcePath& document) override {
    return reads_.Get(document);
  }
  Status ScanCollection(const ResourcePath& collection, const IdRange& range,
                        ScanDirection direction, const DocumentVisitor& visit) override {
    return reads_.ScanCollection(collection, range, direction, visit);
  }
  Status ScanIndex(const ResourcePath& collection, std::string_view field, IndexKind kind,
                   const KeyRange& range, ScanDirection direction,
                   const IndexVisitor& visit) override {
    return reads_.ScanIndex(collection, field, kind, range, direction, visit);
  }
  Result<int64_t> LastVersion() override { return last_version_; }

 private:
  std::shared_ptr<ReaderPool> pool_;
  std::unique_ptr<Connection> connection_;
  sqlite::Reads reads_;
  int64_t last_version_ = 0;
};

class SqliteEngine final : public Engine {
 public:
  SqliteEngine(std::shared_ptr<sqlite::WriterState> writer, std::shared_ptr<ReaderPool> readers)
      : writer_(std::move(writer)), readers_(std::move(readers)) {}

  Result<std::unique_ptr<ReadView>> BeginRead() override {
    LV_ASSIGN_OR_RETURN(std::unique_ptr<Connection> connection, readers_->Acquire());
    auto view = std::make_unique<SqliteReadView>(readers_, std::move(connection));
    LV_RETURN_IF_ERROR(view->Start());
    return std::unique_ptr<ReadView>(std::move(view));
  }

  Result<std::unique_ptr<WriteTransaction>> BeginWrite() override {
    return sqlite::SqliteWriteTransaction::Begin(writer_);
  }

 private:
  std::shared_ptr<sqlite::WriterState> writer_;
  std::shared_ptr<ReaderPool> readers_;
};

}  // namespace

Result<std::unique_ptr<Engine>> OpenSqliteEngine(const std::filesystem::path& data_dir) {
  std::error_code error;
  std::filesystem::create_directories(data_dir, error);
  if (error) {
    return FailedPrecondition("cannot create the data directory " + data_dir.string() + ": " +
                              error.message());
  }
  const std::filesystem::path path = data_dir / "lyravine.db";
  auto writer = std::make_shared<sqlite::WriterState>();
  LV_ASSIGN_OR_RETURN(writer->connection, Connection::Open(path, /*create=*/true));
  LV_RETURN_IF_ERROR(sqlite::PrepareWriter(*writer->connection, path.string()));
  return std::unique_ptr<Engine>(
      std::make_unique<SqliteEngine>(std::move(writer), std::make_shared<ReaderPool>(path)));
}

}  // namespace lyravine::store
