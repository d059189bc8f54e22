// What every connection of one server shares.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "docs/database.h"
#include "http/api.h"
#include "http/cors.h"
#include "http/snapshot_cache.h"

namespace lyravine::http {

struct ServerContext {
  ServerContext(docs::Database& db, std::vector<std::string> allowed_origins,
                std::vector<std::unique_ptr<Routes>> routes)
      : database(db), api(std::move(routes)), cors(std::move(allowed_origins)) {}

  docs::Database& database;
  Api api;
  Cors cors;
  SnapshotBodyCache snapshot_bodies;
  // Requests read and not yet answered; shutdown waits for this to reach zero.
  std::atomic<int> requests_in_flight{0};
};

}  // namespace lyravine::http
