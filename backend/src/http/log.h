// The service's log: one line per event on stderr, each with a UTC time. Never request bodies.
#pragma once

#include <string_view>

namespace lyravine::http {

// Writes "<time> <line>\n" in one call, so that lines from several threads never interleave.
void LogEvent(std::string_view line);

}  // namespace lyravine::http
