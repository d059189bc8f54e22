// `lyravine-server moderation add FILE [--adult L] [--violence L] [--racy L] [--medical L]
// [--spoof L] [--labels A,B,...] | list | rm FILE|SHA256 [--data DIR]`: records what the image
// check answers for a picture, with service rights on the data directory (not while a server
// uses it). Likelihoods are VERY_UNLIKELY (the default), UNLIKELY, POSSIBLE, LIKELY,
// VERY_LIKELY or UNKNOWN.
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "moderation". Prints each record as a JSON line ({"sha256",
// "fileName","adult","spoof","medical","violence","racy","labels"}) for add and list and
// returns 0; prints the error on stderr and returns 1 when the command fails (a file that is
// not a JPEG, PNG, WebP or GIF picture, no record to remove), 2 for a usage error.
int RunModerationCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
