// The service's log: one line per event on stderr, each with a UTC time. Never request bodies
// or query strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lyravine::http {

// Writes "<time> <line>\n" in one call, so that lines from several threads never interleave.
void LogEvent(std::string_view line);

// How a request target appears in the log: its path only, cut to `max_bytes`. Query strings
// carry secrets (download tokens, grants), and logs are read by more people than data is.
std::string LoggedTarget(std::string_view target, std::size_t max_bytes);

}  // namespace lyravine::http
