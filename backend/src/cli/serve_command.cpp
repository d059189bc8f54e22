#include "cli/serve_command.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "auth/account_service.h"
#include "auth/caller_resolver.h"
#include "catalogue/register_catalogue.h"
#include "charts/register_charts.h"
#include "cli/scope_guard.h"
#include "community/register_community.h"
#include "concerts/register_concerts.h"
#include "core/limits.h"
#include "docs/database.h"
#include "files/object_store.h"
#include "functions/callable_registry.h"
#include "functions/periodic_jobs.h"
#include "functions/trigger_dispatcher.h"
#include "http/account_routes.h"
#include "http/app_routes.h"
#include "http/document_routes.h"
#include "http/feature_context.h"
#include "http/file_routes.h"
#include "http/function_routes.h"
#include "http/image_routes.h"
#include "http/log.h"
#include "http/server.h"
#include "http/service_routes.h"
#include "innerCircle/register_inner_circle.h"
#include "notifications/register_notifications.h"
#include "parties/register_parties.h"
#include "payments/register_payments.h"
#include "rules/client_documents.h"
#include "rules/lyravine_rules.h"
#include "services/image_annotator.h"
#include "services/moderation_records.h"
#include "voice/register_voice.h"

namespace lyravine::cli {
namespace {

// The feature areas of the service, each registered through its one call, in this order.
struct FeatureArea {
  std::string_view name;
  http::RegisterFeature register_area;
};
constexpr FeatureArea kFeatureAreas[] = {
    {"catalogue", catalogue::RegisterCatalogue},
    {"notifications", notifications::RegisterNotifications},
    {"payments", payments::RegisterPayments},
    {"charts", charts::RegisterCharts},
    {"concerts", concerts::RegisterConcerts},
    {"community", community::RegisterCommunity},
    {"voice", voice::RegisterVoice},
    {"parties", parties::RegisterParties},
    {"innerCircle", inner_circle::RegisterInnerCircle},
};

std::string Endpoint(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// "http://host:port" of an address that may go on with a path.
std::string OriginOf(const std::string& url) {
  const std::size_t authority = url.find("//");
  return authority == std::string::npos ? url : url.substr(0, url.find('/', authority + 2));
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

// Logs why the service does not start and answers RunServe's exit code for it.
int CannotStart(const std::string& reason) {
  http::LogEvent(reason);
  return 1;
}

Result<rules::AccessRules> LoadAccessRules(bool open) {
  if (open) {
    http::LogEvent("access rules are off: every client may read and write every document");
    return rules::AccessRules::Open();
  }
  LV_ASSIGN_OR_RETURN(rules::RuleTable table, rules::LyravineRules());
  return rules::AccessRules(std::move(table));
}

}  // namespace

int RunServe(const ServeSettings& settings) {
  std::signal(SIGPIPE, SIG_IGN);
  const sigset_t stop_signals = BlockStopSignals();
  std::error_code error;
  std::filesystem::create_directories(settings.data_dir, error);
  if (error)
    return CannotStart("cannot create " + settings.data_dir.string() + ": " + error.message());
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings.data_dir, nullptr});
  if (!opened.ok()) return CannotStart("cannot open the database: " + opened.status().ToString());
  std::unique_ptr<docs::Database> database = std::move(opened).value();
  // However RunServe ends, the store closes after everything started below has stopped, so
  // that the commits they queued finish first.
  const ScopeGuard close_database([&database] { database->Shutdown(); });
  SystemClock clock;
  Result<auth::TokenSigner> signer = auth::TokenSigner::OpenOrCreate(settings.data_dir / "keys");
  if (!signer.ok()) {
    return CannotStart("cannot load the signing key: " + signer.status().ToString());
  }
  const auth::PasswordHasher hasher(
      {settings.password_hash_memory_mib, settings.password_hash_passes});
  auth::Outbox outbox(settings.data_dir / "outbox", http::LogEvent);
  auth::AccountService accounts(*database, clock, *signer, hasher, outbox);
  // Every route family that acts for a client resolves its caller through this.
  const auth::CallerResolver resolve_caller = auth::MakeCallerResolver(*signer, *database, clock);
  // Callable functions and service triggers act with service rights; the feature areas
  // register theirs before the server starts.
  functions::CallableRegistry callables;
  functions::CallableRunner callable_runner(callables, {*database, clock});
  functions::TriggerDispatcher triggers({*database, clock}, http::LogEvent);
  Result<std::unique_ptr<files::ObjectStore>> object_store = files::ObjectStore::Open(
      *database,
      files::ObjectStoreOptions{.data_dir = settings.data_dir,
                                .max_upload_bytes = uint64_t{settings.max_upload_mib} * 1024 * 1024,
                                .clock = &clock,
                                .any_path = settings.open_rules});
  if (!object_store.ok()) {
    return CannotStart("cannot open the object store: " + object_store.status().ToString());
  }
  Result<rules::AccessRules> access_rules = LoadAccessRules(settings.open_rules);
  if (!access_rules.ok()) {
    return CannotStart("cannot load the access rules: " + access_rules.status().ToString());
  }
  rules::ClientDocuments client_documents(*database, *access_rules);
  std::optional<http::AppFiles> app_files;
  if (!settings.app_dir.empty()) {
    Result<http::AppFiles> opened_app = http::AppFiles::Open(settings.app_dir);
    if (!opened_app.ok()) return CannotStart(opened_app.status().ToString());
    app_files = std::move(opened_app).value();
  }
  if (!settings.vision_api_key.empty()) {
    http::LogEvent(
        "a hosted image-check key is set, but this service does not forward pictures; they are "
        "answered from the moderation records");
  }
  services::ModerationRecords moderation_records(*database);
  services::ImageAnnotator image_annotator(moderation_records);

  std::vector<std::unique_ptr<http::Routes>> routes;
  routes.push_back(std::make_unique<http::DocumentRoutes>(client_documents, resolve_caller,
                                                          settings.trusted_proxies));
  routes.push_back(
      std::make_unique<http::AccountRoutes>(accounts, resolve_caller, settings.trusted_proxies));
  auto function_routes = std::make_unique<http::FunctionRoutes>(
      callable_runner, resolve_caller, settings.allowed_origins, settings.public_url);
  http::FunctionRoutes& calls = *function_routes;
  routes.push_back(std::move(function_routes));
  routes.push_back(std::make_unique<http::ServiceRoutes>(settings.trusted_proxies));
  // Granted addresses are signed with a key derived from the ID token signing key.
  routes.push_back(
      std::make_unique<http::FileRoutes>(**object_store, resolve_caller, settings.public_url,
                                         files::GrantSigner(signer->DeriveKey("filegrnt")), clock));
  routes.push_back(std::make_unique<http::ImageRoutes>(image_annotator, resolve_caller));
  functions::PeriodicJobs jobs({*database, clock}, http::LogEvent);
  std::vector<std::function<void()>> stop_hooks;
  std::vector<http::WebSocketRoute> web_sockets;
  http::FeatureContext features{.database = *database,
                                .clock = clock,
                                .callables = callables,
                                .triggers = triggers,
                                .routes = routes,
                                .web_sockets = web_sockets,
                                .resolve_caller = resolve_caller,
                                .jobs = jobs,
                                .stop_hooks = stop_hooks,
                                .outbox = outbox};
  for (const FeatureArea& area : kFeatureAreas) {
    if (Status registered = area.register_area(features); !registered.ok()) {
      return CannotStart("cannot register the " + std::string(area.name) +
                         " area: " + registered.ToString());
    }
  }
  triggers.Start();
  jobs.Start();
  // The app's files come last, so that no file can hide a route of the service.
  if (app_files) routes.push_back(std::make_unique<http::AppRoutes>(std::move(*app_files)));

  http::ServerOptions options;
  options.host = settings.host;
  options.port = settings.port;
  options.allowed_origins = settings.allowed_origins;
  options.allowed_hosts = settings.allowed_hosts;
  Result<std::unique_ptr<http::Server>> created = http::Server::Create(
      client_documents, resolve_caller, options, std::move(routes), std::move(web_sockets));
  if (!created.ok()) return CannotStart(created.status().ToString());
  std::unique_ptr<http::Server> server = std::move(created).value();
  // Pages of the server's own origin call it: the client when it serves the client's files, and
  // the forms of its payment pages, at its public address or the one it listens on.
  const std::string own_origin = "http://" + Endpoint(settings.host, server->port());
  server->AllowOrigin(own_origin);
  if (!settings.public_url.empty()) server->AllowOrigin(OriginOf(settings.public_url));
  if (!settings.app_dir.empty()) calls.AllowReturnOrigin(own_origin);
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
  for (const std::function<void()>& stop : stop_hooks) stop();
  jobs.Stop();
  triggers.Stop();
  database->Shutdown();
  if (!server->WaitForIdle(std::chrono::seconds(limits::kShutdownDrainSeconds))) {
    http::LogEvent("some answers were not written before the shutdown deadline");
  }
  // The connections go before the database they listen to.
  server.reset();
  http::LogEvent("stopped");
  return 0;
}

}  // namespace lyravine::cli
