// The settings of `lyravine-server serve`, one row each: its flag, the environment variable
// that stands in when the flag is not given, its help text, and the parser that stores a value
// into ServeSettings. ParseServeSettings and the help of `serve` are both read from this table,
// so a new setting is one new row.
#pragma once

#include <span>
#include <string_view>

#include "cli/serve_settings.h"
#include "core/status.h"

namespace lyravine::cli {

enum class SettingKind {
  kValue,   // --flag VALUE or --flag=VALUE; the last one given counts
  kList,    // repeatable; its variable holds a comma-separated list
  kSwitch,  // --flag alone; its variable turns it on with "1"
  kHelp,    // --help (or -h): print the usage; the arguments after it are not read
};

struct ServeSetting {
  std::string_view flag;        // "--listen"
  std::string_view value_name;  // what the help calls the value ("HOST:PORT"); empty for none
  std::string_view variable;    // "LYRAVINE_LISTEN"; empty when no variable stands in
  SettingKind kind = SettingKind::kValue;
  std::string_view help;  // the help text, without the variable, which the help adds
  // Stores one value (a switch is given ""). invalid-argument, naming the flag, for a bad one.
  Status (*apply)(std::string_view value, ServeSettings& settings) = nullptr;
  // Stores the default when neither the flag nor its variable is given; null when the
  // initial value of the ServeSettings member is the default.
  Status (*fallback)(const Environment& environment, ServeSettings& settings) = nullptr;
};

// Every setting, in the order the help lists them and ParseServeSettings applies them.
std::span<const ServeSetting> ServeSettingTable();

}  // namespace lyravine::cli
