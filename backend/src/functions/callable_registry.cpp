/*
 * Keeps callable handlers in a name-ordered map and runs them one at a time on a SerialWorker.
 * Register checks the name and refuses duplicates. Call looks the handler up on the calling
 * thread, then posts a task that runs it with the runner's FunctionContext and hands the result to
 * done. An unknown name or a refused post is answered at once on the calling thread.
 */
#include "functions/callable_registry.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/limits.h"

namespace lyravine::functions {
namespace {

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > limits::kMaxFunctionNameBytes) return false;
  // Only ASCII bytes pass, so any byte of a multi-byte UTF-8 character such as the é in "café"
  // makes the name invalid.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

}  // namespace

Status CallableRegistry::Register(std::string name, CallableHandler handler) {
  if (!ValidName(name)) return InvalidArgument("invalid function name \"" + name + "\"");
  if (handlers_.contains(name)) {
    return Status(Code::kAlreadyExists, "function \"" + name + "\" is already registered");
  }
  handlers_.emplace(std::move(name), std::move(handler));
  return Status::Ok();
}

const CallableHandler* CallableRegistry::Find(std::string_view name) const {
  // The transparent comparator lets find take the string_view directly, without building a string.
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

CallableRunner::CallableRunner(const CallableRegistry& registry, FunctionContext context)
    : registry_(registry), context_(context), worker_(limits::kMaxQueuedFunctionCalls) {}

void CallableRunner::Call(std::string_view name, auth::Caller caller, Value data, CallContext call,
                          std::function<void(Result<Value>)> done) {
  const CallableHandler* handler = registry_.Find(name);
  if (handler == nullptr) {
    done(NotFound("no function named \"" + std::string(name) + "\""));
    return;
  }
  // The task owns `done` through a shared pointer so that a refused Post can still answer.
  auto answer = std::make_shared<std::function<void(Result<Value>)>>(std::move(done));
  // The task keeps the handler pointer, so registering while calls are queued would break the rule
  // stated on Find.
  const bool queued = worker_.Post(
      [this, handler, caller = std::move(caller), data = std::move(data), call = std::move(call),
       answer] { (*answer)((*handler)(caller, data, call, context_)); });
  // A refused post answers here, on the calling thread, through the same shared function the task
  // would have used.
  if (!queued) {
    (*answer)(Status(Code::kResourceExhausted, "too many function calls are waiting"));
  }
}

}  // namespace lyravine::functions
