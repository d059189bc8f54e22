// What every connection of one server shares.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "auth/account_watch.h"
#include "auth/caller.h"
#include "docs/database.h"
#include "http/api.h"
#include "http/cors.h"
#include "http/snapshot_cache.h"
#include "http/web_socket_route.h"
#include "rules/client_documents.h"

namespace lyravine::http {

struct ServerContext {
  ServerContext(rules::ClientDocuments& client_documents, auth::CallerResolver caller_resolver,
                std::vector<std::string> allowed_origins,
                std::vector<std::unique_ptr<Routes>> routes,
                std::vector<WebSocketRoute> web_socket_routes)
      : documents(client_documents),
        database(client_documents.database()),
        resolve_caller(std::move(caller_resolver)),
        account_watch(database),
        api(std::move(routes)),
        cors(std::move(allowed_origins)),
        web_sockets(std::move(web_socket_routes)) {}

  // Listens pass the access rules through `documents`; `database` is the same store.
  rules::ClientDocuments& documents;
  docs::Database& database;
  auth::CallerResolver resolve_caller;
  // Ends listen sessions whose account is deleted or disabled.
  auth::AccountWatch account_watch;
  Api api;
  Cors cors;
  SnapshotBodyCache snapshot_bodies;
  // The feature areas' WebSocket endpoints besides /v1/listen.
  std::vector<WebSocketRoute> web_sockets;
  // Requests read and not yet answered; shutdown waits for this to reach zero.
  std::atomic<int> requests_in_flight{0};
};

}  // namespace lyravine::http
