// Callable functions: a table from name to handler, and the runner that answers calls off the
// io threads.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "auth/caller.h"
#include "core/status.h"
#include "core/value.h"
#include "functions/call_context.h"
#include "functions/function_context.h"
#include "functions/serial_worker.h"

namespace lyravine::functions {

// Answers the call's result, or a Status whose code and message the caller receives. Runs on
// the runner's worker thread, so it may commit and wait for the commit.
using CallableHandler = std::function<Result<Value>(const auth::Caller& caller, const Value& data,
                                                    const CallContext& call, FunctionContext&)>;

class CallableRegistry {
 public:
  // Adds `handler` under `name` (letters, digits, '-' and '_', at most
  // limits::kMaxFunctionNameBytes). invalid-argument for a bad name, already-exists when the
  // name is taken.
  Status Register(std::string name, CallableHandler handler);

  // The handler of `name`, or null. The pointer stays valid while the registry lives and
  // nothing is registered.
  const CallableHandler* Find(std::string_view name) const;

 private:
  std::map<std::string, CallableHandler, std::less<>> handlers_;
};

// Runs calls of a registry's handlers in order on one worker thread.
class CallableRunner {
 public:
  // `registry` and `context` must outlive the runner; register before the first call.
  CallableRunner(const CallableRegistry& registry, FunctionContext context);

  // Answers through `done`, on the worker thread, or at once on the calling thread with
  // not-found for an unknown name and resource-exhausted when too many calls wait.
  void Call(std::string_view name, auth::Caller caller, Value data, CallContext call,
            std::function<void(Result<Value>)> done);

  // Answers the calls already queued and refuses new ones (unavailable).
  void Stop() { worker_.Stop(); }

 private:
  const CallableRegistry& registry_;
  FunctionContext context_;
  SerialWorker worker_;
};

}  // namespace lyravine::functions
