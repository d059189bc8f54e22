#include "cli/serve_command.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <system_error>

#include "auth/account_service.h"
#include "auth/caller_resolver.h"
#include "catalogue/interaction_tracking.h"
#include "catalogue/user_library.h"
#include "core/limits.h"
#include "docs/database.h"
#include "files/object_store.h"
#include "functions/callable_registry.h"
#include "functions/trigger_dispatcher.h"
#include "http/account_routes.h"
#include "http/app_routes.h"
#include "http/document_routes.h"
#include "http/file_routes.h"
#include "http/function_routes.h"
#include "http/image_routes.h"
#include "http/log.h"
#include "http/server.h"
#include "http/service_routes.h"
#include "rules/client_documents.h"
#include "rules/lyravine_rules.h"
#include "services/image_annotator.h"
#include "services/moderation_records.h"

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
  SystemClock clock;
  Result<auth::TokenSigner> signer = auth::TokenSigner::OpenOrCreate(settings.data_dir / "keys");
  if (!signer.ok()) {
    http::LogEvent("cannot load the signing key: " + signer.status().ToString());
    database->Shutdown();
    return 1;
  }
  const auth::PasswordHasher hasher(
      {settings.password_hash_memory_mib, settings.password_hash_passes});
  auth::Outbox outbox(settings.data_dir / "outbox", http::LogEvent);
  auth::AccountService accounts(*database, clock, *signer, hasher, outbox);
  // Every route family that acts for a client resolves its caller through this.
  const auth::CallerResolver resolve_caller = auth::MakeCallerResolver(*signer, *database, clock);
  // Callable functions and service triggers act with service rights; each function family
  // registers its handlers before the server starts.
  functions::CallableRegistry callables;
  functions::CallableRunner callable_runner(callables, {*database, clock});
  functions::TriggerDispatcher triggers({*database, clock}, http::LogEvent);
  if (Status added = catalogue::RegisterInteractionTracking(callables); !added.ok()) {
    http::LogEvent("cannot register the catalogue functions: " + added.ToString());
    database->Shutdown();
    return 1;
  }
  if (Status added = catalogue::AddLibraryTrigger(triggers); !added.ok()) {
    http::LogEvent("cannot add the catalogue triggers: " + added.ToString());
    database->Shutdown();
    return 1;
  }
  triggers.Start();
  Result<std::unique_ptr<files::ObjectStore>> object_store = files::ObjectStore::Open(
      *database,
      files::ObjectStoreOptions{settings.data_dir, uint64_t{settings.max_upload_mib} * 1024 * 1024,
                                &clock, /*any_path=*/settings.open_rules});
  if (!object_store.ok()) {
    http::LogEvent("cannot open the object store: " + object_store.status().ToString());
    database->Shutdown();
    return 1;
  }
  Result<rules::RuleTable> rule_table = rules::LyravineRules();
  if (!rule_table.ok()) {
    http::LogEvent("cannot load the access rules: " + rule_table.status().ToString());
    database->Shutdown();
    return 1;
  }
  const rules::AccessRules access_rules = settings.open_rules
                                              ? rules::AccessRules::Open()
                                              : rules::AccessRules(std::move(rule_table).value());
  if (settings.open_rules) {
    http::LogEvent("access rules are off: every client may read and write every document");
  }
  rules::ClientDocuments client_documents(*database, access_rules);
  std::optional<http::AppFiles> app_files;
  if (!settings.app_dir.empty()) {
    Result<http::AppFiles> opened_app = http::AppFiles::Open(settings.app_dir);
    if (!opened_app.ok()) {
      http::LogEvent(opened_app.status().ToString());
      database->Shutdown();
      return 1;
    }
    app_files = std::move(opened_app).value();
  }
  if (!settings.vision_api_key.empty()) {
    http::LogEvent(
        "a hosted image-check key is set, but this service does not forward pictures; they are "
        "answered from the moderation records");
  }
  services::ModerationRecords moderation_records(*database);
  services::ImageAnnotator image_annotator(moderation_records);
  http::ServerOptions options;
  options.host = settings.host;
  options.port = settings.port;
  options.allowed_origins = settings.allowed_origins;
  options.allowed_hosts = settings.allowed_hosts;
  std::vector<std::unique_ptr<http::Routes>> routes;
  routes.push_back(std::make_unique<http::DocumentRoutes>(client_documents, resolve_caller,
                                                          settings.trusted_proxies));
  routes.push_back(
      std::make_unique<http::AccountRoutes>(accounts, resolve_caller, settings.trusted_proxies));
  routes.push_back(std::make_unique<http::FunctionRoutes>(callable_runner, resolve_caller));
  routes.push_back(std::make_unique<http::ServiceRoutes>(settings.trusted_proxies));
  // Granted addresses are signed with a key derived from the ID token signing key.
  routes.push_back(
      std::make_unique<http::FileRoutes>(**object_store, resolve_caller, settings.public_url,
                                         files::GrantSigner(signer->DeriveKey("filegrnt")), clock));
  routes.push_back(std::make_unique<http::ImageRoutes>(image_annotator, resolve_caller));
  // The app's files come last, so that no file can hide a route of the service.
  if (app_files) routes.push_back(std::make_unique<http::AppRoutes>(std::move(*app_files)));
  Result<std::unique_ptr<http::Server>> created =
      http::Server::Create(client_documents, resolve_caller, options, std::move(routes));
  if (!created.ok()) {
    http::LogEvent(created.status().ToString());
    database->Shutdown();
    return 1;
  }
  std::unique_ptr<http::Server> server = std::move(created).value();
  // The client served by this server calls it from the server's own origin.
  if (!settings.app_dir.empty()) {
    server->AllowOrigin("http://" + Endpoint(settings.host, server->port()));
  }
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
  // Queued calls and triggers may still commit, so they finish before the database closes.
  callable_runner.Stop();
  triggers.Stop();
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
