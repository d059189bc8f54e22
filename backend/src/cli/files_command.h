// `lyravine-server files put PATH FILE [--content-type TYPE] | get PATH OUT | rm PATH|URL | ls
// [--data DIR]`: operator access to stored objects with service rights, opening the data
// directory directly (not while a server uses it).
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "files". Prints the result as JSON on stdout and returns 0; prints
// the error on stderr and returns 1 when the command fails, 2 for a usage error.
int RunFilesCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
