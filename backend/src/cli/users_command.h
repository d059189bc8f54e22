// `lyravine-server users list | add EMAIL | disable ID | enable ID | delete ID [--data DIR]`:
// operator access to the accounts with service rights, opening the database directly. ID is a
// uid or an e-mail address; `add` reads the password from the first line of stdin, so that it
// never appears in the process list or the shell history.
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "users". Prints the accounts as JSON lines ({"uid","email",
// "emailVerified","disabled"}) on stdout and returns 0; prints the error on stderr and returns 1
// when the command fails, 2 for a usage error.
int RunUsersCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
