/*
 * Runs the operator `users` subcommand. The arguments are split into a `--data` option, given
 * either as two words or as `--data=DIR`, and the remaining words, which hold the action and its
 * operand. The shape of the command is checked before any storage is opened. A valid command
 * resolves the serve settings and opens the operator account store. `Run` then maps the action
 * onto `AccountService` calls and prints each affected account as one JSON line. Any failure after
 * validation goes to stderr as exit code 1; a malformed command prints the usage and returns 2.
 */
#include "cli/users_command.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "auth/account_service.h"
#include "cli/operator_accounts.h"
#include "cli/serve_settings.h"
#include "docs/database.h"

namespace lyravine::cli {
namespace {

// A command that reached the accounts and failed gives 1, words that form no command give 2, and
// success gives 0.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: lyravine-server users list | add EMAIL | disable ID | enable ID | delete ID "
    "[--data DIR]\n       (ID is a uid or an e-mail; add reads the password from stdin)\n";

// Returns `kFailure` so that callers can write `return Fail(...)` in one step.
int Fail(const Status& status) {
  std::fprintf(stderr, "lyravine-server users: %s\n", status.ToString().c_str());
  return kFailure;
}

// `dump()` without indentation yields a single line, for example
// {"uid":"u1","email":"a@b","emailVerified":false,"disabled":true}, so each account is exactly one
// stdout line.
void Print(const auth::Account& account) {
  const nlohmann::json line = {{"uid", account.uid},
                               {"email", account.email},
                               {"emailVerified", account.email_verified},
                               {"disabled", account.disabled}};
  std::printf("%s\n", line.dump().c_str());
}

// Relies on `RunUsersCommand` having validated `words`: `words[0]` always exists, and `words[1]`
// exists for every action except `list`.
Status Run(auth::AccountService& accounts, const std::vector<std::string>& words) {
  const std::string& action = words[0];
  if (action == "list") {
    LV_ASSIGN_OR_RETURN(std::vector<auth::Account> all, accounts.ListAccounts());
    for (const auth::Account& account : all) Print(account);
    return Status::Ok();
  }
  if (action == "add") {
    std::string password;
    // Only the first line of stdin is read, without its newline; if stdin is empty, an empty
    // password is passed on to `CreateAccount` as it is.
    std::getline(std::cin, password);
    LV_ASSIGN_OR_RETURN(auth::Account account, accounts.CreateAccount(words[1], password));
    Print(account);
    return Status::Ok();
  }
  // Only disable, enable and delete reach this point; `FindAccount` resolves the ID, which may be
  // a uid or an e-mail, and the resolved uid is used from here on.
  LV_ASSIGN_OR_RETURN(auth::Account account, accounts.FindAccount(words[1]));
  if (action == "delete") return accounts.RemoveAccount(account.uid);
  // Any action other than `delete` here is `disable` or `enable`, so `enable` passes `false`.
  LV_RETURN_IF_ERROR(accounts.SetDisabled(account.uid, action == "disable"));
  // The local copy is updated instead of being read again, so the printed line shows the new
  // state.
  account.disabled = action == "disable";
  Print(account);
  return Status::Ok();
}

}  // namespace

int RunUsersCommand(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::vector<std::string> data;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A trailing `--data` with no value falls through to `words`. For example, `list --data` gives
    // words {list, --data}, size 2, which fails validation.
    if (args[i] == "--data" && i + 1 < args.size()) {
      // If `--data` is given more than once, only the last one is kept.
      data = {"--data", args[++i]};
    } else if (args[i].starts_with("--data=")) {
      data = {args[i]};
    } else {
      words.push_back(args[i]);
    }
  }
  // With no words at all, the action is the empty string, which matches nothing and prints the
  // usage.
  const std::string action = words.empty() ? "" : words[0];
  const bool valid =
      (action == "list" && words.size() == 1) ||
      ((action == "add" || action == "disable" || action == "enable" || action == "delete") &&
       words.size() == 2);
  if (!valid) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  Result<ServeSettings> settings = ParseServeSettings(data, ProcessEnvironment);
  if (!settings.ok()) return Fail(settings.status());
  Result<std::unique_ptr<OperatorAccounts>> opened = OperatorAccounts::Open(*settings);
  if (!opened.ok()) return Fail(opened.status());
  const Status status = Run((*opened)->accounts(), words);
  // The store is released before the status is turned into an exit code, so it is closed on both
  // the success path and the failure path.
  opened->reset();
  return status.ok() ? 0 : Fail(status);
}

}  // namespace lyravine::cli
