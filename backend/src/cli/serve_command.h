// `lyravine-server serve`: runs the service until SIGINT or SIGTERM.
#pragma once

#include "cli/serve_settings.h"

namespace lyravine::cli {

// Opens the database, listens, prints "lyravine-server listening on HOST:PORT" on stdout and
// serves. On SIGINT/SIGTERM it stops accepting, lets accepted commits finish, answers them,
// closes the database and returns 0; returns 1 when the service cannot start.
int RunServe(const ServeSettings& settings);

}  // namespace lyravine::cli
