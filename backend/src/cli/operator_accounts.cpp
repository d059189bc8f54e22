#include "cli/operator_accounts.h"

#include <cstdio>

namespace lyravine::cli {

Result<std::unique_ptr<OperatorAccounts>> OperatorAccounts::Open(const ServeSettings& settings) {
  LV_ASSIGN_OR_RETURN(auth::TokenSigner signer,
                      auth::TokenSigner::OpenOrCreate(settings.data_dir / "keys"));
  LV_ASSIGN_OR_RETURN(std::unique_ptr<docs::Database> database,
                      docs::Database::Open(docs::DatabaseOptions{settings.data_dir, nullptr}));
  return std::unique_ptr<OperatorAccounts>(
      new OperatorAccounts(settings, std::move(signer), std::move(database)));
}

OperatorAccounts::OperatorAccounts(const ServeSettings& settings, auth::TokenSigner signer,
                                   std::unique_ptr<docs::Database> database)
    : signer_(std::move(signer)),
      database_(std::move(database)),
      hasher_({settings.password_hash_memory_mib, settings.password_hash_passes}),
      outbox_(settings.data_dir / "outbox",
              [](std::string_view line) {
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
              }),
      accounts_(*database_, clock_, signer_, hasher_, outbox_) {}

OperatorAccounts::~OperatorAccounts() { database_->Shutdown(); }

}  // namespace lyravine::cli
