// The store and the account service as the operator commands use them: opened on the data
// directory of the settings, with service rights, and shut down when the object goes.
#pragma once

#include <memory>

#include "auth/account_service.h"
#include "auth/outbox.h"
#include "auth/password_hasher.h"
#include "auth/token_signer.h"
#include "cli/serve_settings.h"
#include "core/clock.h"
#include "docs/database.h"

namespace lyravine::cli {

class OperatorAccounts {
 public:
  // Opens the signing key, the database and the account service of `settings.data_dir`;
  // mails go to the outbox and their log lines to stderr.
  static Result<std::unique_ptr<OperatorAccounts>> Open(const ServeSettings& settings);
  ~OperatorAccounts();
  OperatorAccounts(const OperatorAccounts&) = delete;
  OperatorAccounts& operator=(const OperatorAccounts&) = delete;

  docs::Database& database() { return *database_; }
  auth::AccountService& accounts() { return accounts_; }
  Clock& clock() { return clock_; }

 private:
  OperatorAccounts(const ServeSettings& settings, auth::TokenSigner signer,
                   std::unique_ptr<docs::Database> database);

  auth::TokenSigner signer_;
  std::unique_ptr<docs::Database> database_;
  SystemClock clock_;
  auth::PasswordHasher hasher_;
  auth::Outbox outbox_;
  auth::AccountService accounts_;
};

}  // namespace lyravine::cli
