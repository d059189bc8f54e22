// The host commands the page in the window "main" may invoke. Nothing here runs programs or
// reads or writes files; of the window commands only queries and the maximisation toggle
// that drag regions use are granted.
#pragma once

#include <span>
#include <string_view>

namespace lyravine::host {

// Every allowed command name, sorted.
std::span<const std::string_view> AllowedCommands();

// True when `name` is exactly one of AllowedCommands().
bool IsAllowedCommand(std::string_view name);

}  // namespace lyravine::host
