// lyravine-server: the platform service and its maintenance commands.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/charts_command.h"
#include "cli/docs_command.h"
#include "cli/files_command.h"
#include "cli/moderation_command.h"
#include "cli/payments_command.h"
#include "cli/seed_command.h"
#include "cli/serve_command.h"
#include "cli/serve_settings.h"
#include "cli/users_command.h"

namespace {

constexpr int kUsageError = 2;

constexpr std::string_view kCommandsUsage = R"(Usage: lyravine-server <command> [options]
       lyravine-server --help | --version

Commands:
  serve                  run the platform service until SIGINT or SIGTERM
  docs get PATH | set PATH JSON | delete PATH | query JSON [--data DIR]
                         read or write documents with service rights (typed JSON in and out)
  files put PATH FILE [--content-type TYPE] | get PATH OUT | rm PATH|URL | ls [--data DIR]
                         store, fetch, remove or list objects with service rights
  users list | add EMAIL | disable ID | enable ID | delete ID [--data DIR]
                         manage accounts with service rights (ID: uid or e-mail; add reads
                         the password from stdin)
  moderation add FILE [--adult L] [--violence L] [--racy L] [--medical L] [--spoof L]
             [--labels A,B,...] | list | rm FILE|SHA256 [--data DIR]
                         record what the image check answers for a picture (L: VERY_UNLIKELY,
                         the default, UNLIKELY, POSSIBLE, LIKELY, VERY_LIKELY, UNKNOWN)
  payments list [--data DIR]
                         the payment ledger, one JSON line per payment, oldest first
  charts compute [--week W] [--data DIR]
                         publish the weekly charts of week W (such as 2026-W51; default the
                         week due now) from the week before's counts, on a stopped store
  seed --demo [--data DIR] [--public-url URL]
                         fill an empty store with demo accounts, songs and albums; prints the
                         accounts with their passwords (URL: the base of the demo files'
                         download addresses, default the address serve listens on)

Options of serve:
)";

constexpr std::string_view kEnvironmentUsage = R"(
The environment variable in parentheses stands in for an option that is not given.
)";

std::string Usage() {
  return std::string(kCommandsUsage) + lyravine::cli::ServeOptionsHelp() +
         std::string(kEnvironmentUsage);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "lyravine-server: %s\n\n%s", message.c_str(), Usage().c_str());
  return kUsageError;
}

void PrintUsage() { std::fputs(Usage().c_str(), stdout); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("missing command");
  const std::string& command = args.front();
  if (command == "--help" || command == "-h" || command == "help") {
    PrintUsage();
    return 0;
  }
  if (command == "--version") {
    std::printf("lyravine-server %s\n", LYRAVINE_VERSION);
    return 0;
  }
  if (command == "charts") {
    return lyravine::cli::RunChartsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "docs") {
    return lyravine::cli::RunDocsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "files") {
    return lyravine::cli::RunFilesCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "moderation") {
    return lyravine::cli::RunModerationCommand(
        std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "payments") {
    return lyravine::cli::RunPaymentsCommand(
        std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "seed") {
    return lyravine::cli::RunSeedCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command == "users") {
    return lyravine::cli::RunUsersCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (command != "serve") return UsageError("unknown command \"" + command + "\"");
  auto settings = lyravine::cli::ParseServeSettings(
      std::vector<std::string>(args.begin() + 1, args.end()), lyravine::cli::ProcessEnvironment);
  if (!settings.ok()) return UsageError(settings.status().message());
  if (settings->help) {
    PrintUsage();
    return 0;
  }
  return lyravine::cli::RunServe(*settings);
}
