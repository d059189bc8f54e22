// `lyravine-server seed --demo [--data DIR] [--public-url URL]`: fills an empty data directory
// with demo data (see demo_seed.h), with service rights, while no server uses it. The demo
// files' download addresses start with URL (the serve settings' public URL), or else with the
// address `serve` listens on by default.
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "seed". Prints one JSON line per demo account ({"account",
// "email","password","uid"}) and per affiliate code ({"affiliateCode","registration"}) and
// returns 0; returns 1 with the reason on stderr when the store already has an account or a
// write fails, 2 for a usage error.
int RunSeedCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
