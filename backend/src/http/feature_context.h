// What a feature area (catalogue/, and later payments/, parties/, charts/, ...) registers into
// when the service starts: each area's one Register call adds its callables, triggers and route
// families here, and reads the shared parts of the service it needs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "auth/caller.h"
#include "auth/outbox.h"
#include "core/clock.h"
#include "docs/database.h"
#include "functions/callable_registry.h"
#include "functions/periodic_jobs.h"
#include "functions/trigger_dispatcher.h"
#include "http/api.h"
#include "http/web_socket_route.h"

namespace lyravine::http {

struct FeatureContext {
  // The store, with service rights, and the clock that functions and triggers act with.
  docs::Database& database;
  Clock& clock;
  // Callable functions (POST /functions/{region}/{name}); names are unique across areas.
  functions::CallableRegistry& callables;
  // Triggers after durable commits; they start once every area has registered.
  functions::TriggerDispatcher& triggers;
  // Route families of the area, asked after the platform's own and before the app's files.
  std::vector<std::unique_ptr<Routes>>& routes;
  // WebSocket endpoints of the area; paths are unique across areas and never /v1/listen.
  std::vector<WebSocketRoute>& web_sockets;
  // Turns a request's Authorization header into its caller, for routes that act for clients.
  const auth::CallerResolver& resolve_caller;
  // Jobs the service runs at an interval; they start with the triggers and stop before the
  // store closes.
  functions::PeriodicJobs& jobs;
  // Run once the server stops accepting and before the store closes: an area that answers on
  // threads of its own finishes and stops them here.
  std::vector<std::function<void()>>& stop_hooks;
  // Mails the service sends (reminders when a party starts); files under <data>/outbox/.
  auth::Outbox& outbox;
};

// One area's registration: fails, naming what clashed or was malformed, when a name or pattern
// cannot be added; the service then does not start.
using RegisterFeature = Status (*)(FeatureContext& context);

}  // namespace lyravine::http
