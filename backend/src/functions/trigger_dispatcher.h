// Service triggers: handlers that run after each durable commit that created, changed or
// deleted a document matching their path pattern. They run on the dispatcher's own thread, one
// at a time, in commit order, never on the database's writer thread, so a handler may commit.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/path_pattern.h"
#include "core/status.h"
#include "docs/database.h"
#include "functions/function_context.h"
#include "functions/serial_worker.h"

namespace lyravine::functions {

struct TriggerEvent {
  ResourcePath path;
  std::optional<Document> before;  // empty for a created document
  std::optional<Document> after;   // empty for a deleted document
  PathParams params;               // the pattern's wildcard values
  int64_t version = 0;             // the commit that made the change
  Timestamp commit_time;
};

// A failure is logged with the trigger's name; it never undoes the commit.
using TriggerHandler = std::function<Status(const TriggerEvent& event, FunctionContext&)>;

// Receives one log line.
using TriggerLog = std::function<void(std::string_view line)>;

class TriggerDispatcher {
 public:
  // `context.database` must outlive the dispatcher.
  TriggerDispatcher(FunctionContext context, TriggerLog log);
  ~TriggerDispatcher();

  // Adds a trigger; invalid-argument for a bad pattern. Add every trigger before Start.
  Status Add(std::string name, std::string_view pattern, TriggerHandler handler);

  // Starts observing the database's commits.
  void Start();

  // Runs the events already queued and ignores later commits. Call before the database shuts
  // down, so that queued handlers can still commit.
  void Stop();

 private:
  struct Trigger {
    std::string name;
    PathPattern pattern;
    TriggerHandler handler;
  };

  void Dispatch(const docs::CommittedChanges& commit);

  FunctionContext context_;
  TriggerLog log_;
  std::vector<Trigger> triggers_;
  // Shared with the observer, which may outlive a stopped dispatcher inside the database.
  std::shared_ptr<SerialWorker> worker_;
};

}  // namespace lyravine::functions
