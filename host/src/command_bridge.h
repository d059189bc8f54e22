// Connects the page to the command channel: the start-up script with the host marker and the
// link interception, and the script message handler "lyravine" whose replies settle the
// page's promises.
#pragma once

#include "app_context.h"
#include "command_channel.h"
#include "webkit_compat.h"

namespace lyravine::host {

inline constexpr char kMessageHandlerName[] = "lyravine";

// The channel of this host: "plugin:shell|open" through the system's default handler when the
// context enables the open plugin, and no other handler.
Result<CommandChannel> MakeHostCommandChannel(const AppContext& context);

// Adds the start-up script and the message handler to `content`. `channel` must outlive it.
void InstallCommandBridge(WebKitUserContentManager* content, const CommandChannel& channel);

}  // namespace lyravine::host
