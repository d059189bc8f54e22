// lyravine-server: the platform service and its maintenance commands.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/serve_command.h"
#include "cli/serve_settings.h"

namespace {

constexpr int kUsageError = 2;

constexpr std::string_view kUsage = R"(Usage: lyravine-server <command> [options]
       lyravine-server --help | --version

Commands:
  serve                  run the platform service until SIGINT or SIGTERM

Options of serve:
  --data DIR             data directory (default: $XDG_DATA_HOME/lyravine,
                         else ~/.local/share/lyravine)
  --listen HOST:PORT     address to listen on (default: 127.0.0.1:8787; port 0 picks a free one)
  --allow-origin ORIGIN  a browser origin that may call the service; repeatable (default:
                         lyravine://app, http://127.0.0.1:5173, http://localhost:5173)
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
