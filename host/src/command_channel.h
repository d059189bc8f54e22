// The command channel from page to host: a name → handler table checked against the
// compiled-in allow-list. Everything the page sends is untrusted and validated here.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_result.h"

namespace lyravine::host {

// Called exactly once per message with the value to resolve the page's promise with, or the
// error to reject it with.
using CommandReply = std::function<void(Result<nlohmann::json>)>;
using CommandHandler = std::function<void(const nlohmann::json& args, CommandReply reply)>;

class CommandChannel {
 public:
  // InvalidArgument when a handler's name is outside the allow-list or given twice, so a
  // mistake in the host's own table stops start-up instead of widening what the page may do.
  static Result<CommandChannel> Create(
      std::vector<std::pair<std::string, CommandHandler>> handlers);

  // Handles one message `{ "command": text, "args": object }` given as JSON text. A malformed
  // message or a command outside the allow-list is refused with InvalidArgument or
  // PermissionDenied; an allowed command without a handler here is refused with
  // FailedPrecondition.
  void Dispatch(std::string_view message_json, const CommandReply& reply) const;

 private:
  explicit CommandChannel(std::map<std::string, CommandHandler, std::less<>> handlers)
      : handlers_(std::move(handlers)) {}

  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

// Starts the system's default handler for `target` without waiting for it; `done` reports
// whether it could be started.
using TargetLauncher =
    std::function<void(const std::string& target, std::function<void(Status)> done)>;

// The handler of "plugin:shell|open": args `path` (text, checked by IsOpenableTarget) and an
// optional `with`, which must be absent or null because the host never names a program.
CommandHandler MakeShellOpenHandler(TargetLauncher launcher);

}  // namespace lyravine::host
