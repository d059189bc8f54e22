/*
 * Builds and runs the page-to-host command channel. Create checks each handler name against the
 * allow-list and for duplicates while filling a map. Dispatch validates one JSON message in a
 * fixed order before handing its args and the reply to the handler: size, shape, allow-list,
 * handler, then args. MakeShellOpenHandler supplies the handler that validates an open request and
 * forwards it to a launcher.
 */
#include "command_channel.h"

#include "command_allow_list.h"
#include "host_limits.h"
#include "open_target.h"

namespace lyravine::host {
namespace {

// Names from the page are quoted through the JSON encoder, so no text the page sends can
// break out of an error message.
std::string Quoted(std::string_view text) {
  // The replace handler substitutes invalid UTF-8 instead of throwing. The quotes and escapes that
  // dump adds keep the page's text inside one JSON string literal.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Result<CommandChannel> CommandChannel::Create(
    std::vector<std::pair<std::string, CommandHandler>> handlers) {
  std::map<std::string, CommandHandler, std::less<>> table;
  for (auto& [name, handler] : handlers) {
    // The allow-list is checked first, so a disallowed name given twice reports the allow-list;
    // the first bad entry ends the build.
    if (!IsAllowedCommand(name)) {
      return InvalidArgument("command " + Quoted(name) + " is not in the allow-list");
    }
    if (!table.emplace(name, std::move(handler)).second) {
      return InvalidArgument("command " + Quoted(name) + " has two handlers");
    }
  }
  return CommandChannel(std::move(table));
}

void CommandChannel::Dispatch(std::string_view message_json, const CommandReply& reply) const {
  // Size is checked before parsing, so an oversized message is never parsed.
  if (message_json.size() > limits::kMaxCommandMessageBytes) {
    reply(InvalidArgument("the command message is too large"));
    return;
  }
  // With exceptions off, bad JSON yields a discarded value, which fails is_object below like any
  // other non-object.
  nlohmann::json message = nlohmann::json::parse(message_json, nullptr, false);
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    reply(InvalidArgument("a command message needs a text field \"command\""));
    return;
  }
  const std::string& name = message["command"].get_ref<const std::string&>();
  if (!IsAllowedCommand(name)) {
    reply(Status(Code::kPermissionDenied, "command " + Quoted(name) + " is not allowed"));
    return;
  }
  // Only allowed names reach this lookup, so an unknown name gets PermissionDenied and an allowed
  // name this host lacks gets FailedPrecondition.
  auto handler = handlers_.find(name);
  if (handler == handlers_.end()) {
    reply(FailedPrecondition("command " + Quoted(name) + " is not available in this host"));
    return;
  }
  // A missing args becomes an empty object, while a present args of any other type is returned as
  // is and refused below.
  nlohmann::json args = message.value("args", nlohmann::json::object());
  if (!args.is_object()) {
    reply(InvalidArgument("the field \"args\" must be an object"));
    return;
  }
  // The handler takes reply by value, so it holds its own copy and may answer after Dispatch
  // returns.
  handler->second(args, reply);
}

CommandHandler MakeShellOpenHandler(TargetLauncher launcher) {
  return [launcher = std::move(launcher)](const nlohmann::json& args, CommandReply reply) {
    auto path = args.find("path");
    if (path == args.end() || !path->is_string()) {
      reply(InvalidArgument("open needs a text argument \"path\""));
      return;
    }
    auto with = args.find("with");
    // A null counts as absent, so {"with":null} is accepted.
    if (with != args.end() && !with->is_null()) {
      reply(InvalidArgument("open does not start a named program"));
      return;
    }
    const std::string& target = path->get_ref<const std::string&>();
    if (!IsOpenableTarget(target)) {
      reply(InvalidArgument("refused to open " + Quoted(target)));
      return;
    }
    launcher(target, [reply = std::move(reply)](Status status) {
      if (status.ok()) {
        // Success resolves the page's promise with JSON null; a launch failure passes the
        // launcher's status through unchanged.
        reply(nlohmann::json(nullptr));
      } else {
        reply(std::move(status));
      }
    });
  };
}

}  // namespace lyravine::host
