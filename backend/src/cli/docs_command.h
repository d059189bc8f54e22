// `lyravine-server docs get PATH | set PATH JSON | delete PATH | query JSON [--data DIR]`:
// operator access to the documents with service rights, opening the database directly.
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "docs". Prints the answer as typed JSON on stdout and returns 0;
// prints the error on stderr and returns 1 when the command fails, 2 for a usage error.
int RunDocsCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
