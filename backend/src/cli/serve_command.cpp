#include "cli/serve_command.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <system_error>

#include "core/limits.h"
#include "docs/database.h"
#include "http/document_routes.h"
#include "http/log.h"
#include "http/server.h"

namespace lyravine::cli {
namespace {

std::string Endpoint(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Blocks the stop signals in this thread and in every thread started after it, so that only
// the sigwait below receives them.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int RunServe(const ServeSettings& settings) {
  std::signal(SIGPIPE, SIG_IGN);
  const sigset_t stop_signals = BlockStopSignals();
  std::error_code error;
  std::filesystem::create_directories(settings.data_dir, error);
  if (error) {
    http::LogEvent("cannot create " + settings.data_dir.string() + ": " + error.message());
    return 1;
  }
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings.data_dir, nullptr});
  if (!opened.ok()) {
    http::LogEvent("cannot open the database: " + opened.status().ToString());
    return 1;
  }
  std::unique_ptr<docs::Database> database = std::move(opened).value();
  http::ServerOptions options;
  options.host = settings.host;
  options.port = settings.port;
  options.allowed_origins = settings.allowed_origins;
  std::vector<std::unique_ptr<http::Routes>> routes;
  routes.push_back(std::make_unique<http::DocumentRoutes>(*database));
  Result<std::unique_ptr<http::Server>> created =
      http::Server::Create(*database, options, std::move(routes));
  if (!created.ok()) {
    http::LogEvent(created.status().ToString());
    database->Shutdown();
    return 1;
  }
  std::unique_ptr<http::Server> server = std::move(created).value();
  server->Start();
  const std::string endpoint = Endpoint(settings.host, server->port());
  http::LogEvent("serving " + settings.data_dir.string() + " on " + endpoint);
  std::printf("lyravine-server listening on %s\n", endpoint.c_str());
  std::fflush(stdout);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  http::LogEvent(std::string("received ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM") +
                 "; shutting down");
  server->StopAccepting();
  database->Shutdown();
  if (!server->WaitForIdle(std::chrono::seconds(limits::kShutdownDrainSeconds))) {
    http::LogEvent("some answers were not written before the shutdown deadline");
  }
  // The connections go before the database they listen to.
  server.reset();
  database.reset();
  http::LogEvent("stopped");
  return 0;
}

}  // namespace lyravine::cli
