// lyravine-server: the platform service and its maintenance commands.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/docs_command.h"
#include "cli/files_command.h"
#include "cli/moderation_command.h"
#include "cli/seed_command.h"
#include "cli/serve_command.h"
#include "cli/serve_settings.h"
#include "cli/users_command.h"

namespace {

constexpr int kUsageError = 2;

constexpr std::string_view kUsage = R"(Usage: lyravine-server <command> [options]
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
  seed --demo [--data DIR] [--public-url URL]
                         fill an empty store with demo accounts, songs and albums; prints the
                         accounts with their passwords (URL: the base of the demo files'
                         download addresses, default the address serve listens on)

Options of serve:
  --data DIR             data directory (default: $XDG_DATA_HOME/lyravine,
                         else ~/.local/share/lyravine)
  --listen HOST:PORT     address to listen on (default: 127.0.0.1:8787; port 0 picks a free one)
  --allow-origin ORIGIN  a browser origin that may call the service; repeatable (default:
                         lyravine://app, http://127.0.0.1:5173, http://localhost:5173)
  --allowed-host HOST    a name requests may carry in Host besides 127.0.0.1, ::1, localhost
                         and the --listen and --public-url hosts; others are refused (421);
                         repeatable (LYRAVINE_ALLOWED_HOSTS, comma-separated)
  --max-upload-mib N     largest file upload in MiB (default: 200)
  --public-url URL       base of download addresses (default: the request's Host)
  --trusted-proxy ADDR   a proxy whose X-Forwarded-For is believed for the client address
                         (IP echo, sign-in and sign-up throttles, counter limits); repeatable
                         (LYRAVINE_TRUSTED_PROXIES, comma-separated)
  --app DIR              serve the built client's files from DIR at / (LYRAVINE_APP_DIR)
  --vision-api-key KEY   key of the hosted image-check service, for forwarding; this build
                         does not forward and answers from the moderation records
                         (LYRAVINE_VISION_API_KEY)
  --open-rules           let every client read and write every document (tests and
                         benchmarks of the engine only; loopback addresses only;
                         LYRAVINE_OPEN_RULES=1)
  --help                 print this help

Environment variables stand in for options not given: LYRAVINE_DATA_DIR, LYRAVINE_LISTEN,
LYRAVINE_ALLOW_ORIGINS (comma-separated).
)";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "lyravine-server: %s\n\n%.*s", message.c_str(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return kUsageError;
}

void PrintUsage() { std::fwrite(kUsage.data(), 1, kUsage.size(), stdout); }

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
