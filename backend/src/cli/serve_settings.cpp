/*
 * Turns the arguments after serve into ServeSettings by the settings table, and renders the table
 * as help text. Parsing takes three passes. First the arguments are sorted into one value list per
 * row. Then each row is applied in table order from those values, else its environment variable,
 * else its fallback. Last, rules between settings are checked and the service's own hosts
 * appended. The help pads each flag to a fixed column and wraps its text beneath.
 */
#include "cli/serve_settings.h"

#include <algorithm>
#include <cstdlib>

#include "cli/serve_setting_table.h"
#include "http/host_allow_list.h"

namespace lyravine::cli {
namespace {

// The help text starts in this column and wraps before kHelpWidth.
constexpr std::size_t kHelpColumn = 25;
constexpr std::size_t kHelpWidth = 98;

// Empty pieces are dropped: "b,,c" yields b and c, and "" yields nothing. The loop runs while
// start <= size so that the last piece is taken when find returns npos, which is clamped to size.
std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) parts.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

bool IsLoopback(std::string_view host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

const ServeSetting* FindSetting(std::string_view flag) {
  for (const ServeSetting& setting : ServeSettingTable()) {
    // "-h" matches only the help row.
    if (setting.flag == flag || (setting.kind == SettingKind::kHelp && flag == "-h")) {
      return &setting;
    }
  }
  return nullptr;
}

// Applies one setting: the values its flag was given, else its variable's, else its default.
Status Apply(const ServeSetting& setting, std::vector<std::string> values,
             const Environment& environment, ServeSettings& settings) {
  // A variable stands in only when the flag was never given, so the flag wins in either of its
  // forms.
  bool given = !values.empty();
  if (!given && !setting.variable.empty()) {
    if (std::optional<std::string> text = environment(setting.variable)) {
      given = true;
      if (setting.kind == SettingKind::kList) {
        values = SplitCommas(*text);
      } else if (setting.kind == SettingKind::kValue || *text == "1") {
        values.push_back(std::move(*text));
      }
    }
  }
  if (!given) return setting.fallback ? setting.fallback(environment, settings) : Status::Ok();
  // Value and switch rows use only the last value, so "--listen a:1 --listen b:2" stores b:2, and
  // a:1 is never checked.
  if (setting.kind != SettingKind::kList && !values.empty()) {
    return setting.apply(values.back(), settings);
  }
  // List rows apply every value in order and stop at the first one refused.
  for (const std::string& value : values) LV_RETURN_IF_ERROR(setting.apply(value, settings));
  return Status::Ok();
}

// Adds to settings.allowed_hosts the hosts that name this service by its own settings: the
// public URL's and the listen address, unless it is a wildcard.
void AddOwnHosts(ServeSettings& settings) {
  if (!settings.public_url.empty()) {
    std::string_view authority = settings.public_url;
    authority.remove_prefix(authority.find("//") + 2);
    authority = authority.substr(0, authority.find('/'));
    if (std::string host = http::HostOfHeader(authority); !host.empty()) {
      settings.allowed_hosts.push_back(std::move(host));
    }
  }
  if (settings.host != "0.0.0.0" && settings.host != "::") {
    settings.allowed_hosts.push_back(settings.host);
  }
}

// The rules between settings, once each has its value.
Status CheckTogether(ServeSettings& settings) {
  // Runs once every row has its value, so the order of --open-rules and --listen on the command
  // line does not matter.
  if (settings.open_rules && !IsLoopback(settings.host)) {
    return InvalidArgument("--open-rules is only allowed on a loopback address, not " +
                           settings.host);
  }
  AddOwnHosts(settings);
  return Status::Ok();
}

// Appends `text` to `out` in words, breaking lines before kHelpWidth and indenting every line
// after the first to kHelpColumn.
void AppendWrapped(std::string& out, std::string_view text) {
  // With no newline, rfind gives npos, and npos + 1 wraps to 0, so column is out.size(). After a
  // newline at index k, column is out.size() - k - 1.
  std::size_t column = out.size() - std::min(out.size(), out.rfind('\n') + 1);
  bool line_start = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? "" : text.substr(space + 1);
    // The first word on a line is placed even if it alone passes the width. Any later word that
    // would end beyond kHelpWidth starts a new line, indented to kHelpColumn.
    if (!line_start && column + 1 + word.size() > kHelpWidth) {
      out += '\n';
      out.append(kHelpColumn, ' ');
      column = kHelpColumn;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_start = false;
  }
}

std::string VariableNote(const ServeSetting& setting) {
  if (setting.variable.empty()) return "";
  const std::string variable(setting.variable);
  switch (setting.kind) {
    case SettingKind::kList:
      return " (" + variable + ", comma-separated)";
    case SettingKind::kSwitch:
      return " (" + variable + "=1)";
    case SettingKind::kValue:
    case SettingKind::kHelp:
      break;
  }
  return " (" + variable + ")";
}

}  // namespace

// A set but empty variable gives "" rather than nullopt, and Apply treats it as given.
std::optional<std::string> ProcessEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Result<ServeSettings> ParseServeSettings(const std::vector<std::string>& args,
                                         const Environment& environment) {
  const std::span<const ServeSetting> table = ServeSettingTable();
  std::vector<std::vector<std::string>> given(table.size());
  ServeSettings settings;
  // Values are only collected here, so an unknown flag is reported before any bad value, wherever
  // it appears.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> value;
    // Only arguments starting with "--" are split at the first '='; "--data=" gives an empty
    // value, not a missing one.
    if (const std::size_t equals = flag.find('='); flag.starts_with("--") && equals != flag.npos) {
      value = flag.substr(equals + 1);
      flag.resize(equals);
    }
    const ServeSetting* setting = FindSetting(flag);
    if (setting == nullptr) return InvalidArgument("unknown option \"" + flag + "\"");
    // Returns at once with all other members at their initial values, so later arguments, even
    // unknown ones, are never read.
    if (setting->kind == SettingKind::kHelp) {
      settings.help = true;
      return settings;
    }
    if (setting->kind == SettingKind::kSwitch) {
      if (value) return InvalidArgument(flag + " takes no value");
      value = "";
    } else if (!value) {
      // The next argument is taken whatever it looks like, so "--data --listen" stores "--listen"
      // as the data directory.
      if (i + 1 >= args.size()) return InvalidArgument(flag + " needs a value");
      value = args[++i];
    }
    // The row index is the pointer's offset into the table span.
    given[static_cast<std::size_t>(setting - table.data())].push_back(std::move(*value));
  }
  for (std::size_t row = 0; row < table.size(); ++row) {
    LV_RETURN_IF_ERROR(Apply(table[row], std::move(given[row]), environment, settings));
  }
  LV_RETURN_IF_ERROR(CheckTogether(settings));
  return settings;
}

std::string ServeOptionsHelp() {
  std::string help;
  for (const ServeSetting& setting : ServeSettingTable()) {
    std::string entry = "  " + std::string(setting.flag);
    if (!setting.value_name.empty()) entry += " " + std::string(setting.value_name);
    // An entry of up to 23 characters is padded to column 25, leaving at least two spaces. A
    // longer one, such as "  --password-hash-memory-mib N" at 30 characters, puts its help on the
    // next line.
    if (entry.size() + 2 > kHelpColumn) {
      entry += '\n';
      entry.append(kHelpColumn, ' ');
    } else {
      entry.append(kHelpColumn - entry.size(), ' ');
    }
    AppendWrapped(entry, std::string(setting.help) + VariableNote(setting));
    help += entry + '\n';
  }
  return help;
}

}  // namespace lyravine::cli
