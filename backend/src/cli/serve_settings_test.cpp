/*
 * Checks ParseServeSettings and ServeOptionsHelp against a fake environment built from a map. One
 * table-driven test runs every non-help setting three ways: flag only, variable only, and both. It
 * fails if any table row lacks a case. The other tests pin the defaults, the exact error messages
 * shown to the user, and the layout of the help.
 */
#include "cli/serve_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/serve_setting_table.h"

namespace lyravine::cli {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// HOME is filled in only when a case did not set it, so DefaultDataDir succeeds unless a case
// overrides HOME, as the empty-HOME error case does. The transparent comparator lets find take the
// string_view name directly.
Environment EnvironmentOf(Variables variables) {
  variables.try_emplace("HOME", "/home/ada");
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Variables defaults to empty, so most calls see only the fake HOME.
Result<ServeSettings> Parse(const std::vector<std::string>& args, Variables variables = {}) {
  return ParseServeSettings(args, EnvironmentOf(std::move(variables)));
}

// One case per setting: a valid value for its flag, another for its variable, and what each
// leaves in the settings as text.
struct SettingCase {
  std::string flag;
  std::string flag_value;
  std::string variable_value;
  // Renders the member this row sets as text, so every row compares plain strings against
  // from_flag and from_variable.
  std::function<std::string(const ServeSettings&)> read;
  std::string from_flag;
  std::string from_variable;
};

// Joins with commas and no spaces; an empty list gives "".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

const std::vector<SettingCase>& SettingCases() {
  static const std::vector<SettingCase> kCases = {
      {"--data", "/srv/a", "/srv/b", [](const ServeSettings& s) { return s.data_dir.string(); },
       "/srv/a", "/srv/b"},
      {"--listen", "[::1]:9000", "127.0.0.1:9001",
       [](const ServeSettings& s) { return s.host + " " + std::to_string(s.port); }, "::1 9000",
       "127.0.0.1 9001"},
      {"--allow-origin", "http://a.test", "http://b.test,,http://c.test",
       [](const ServeSettings& s) { return Joined(s.allowed_origins); }, "http://a.test",
       "http://b.test,http://c.test"},
      // The listen address is added to the allowed hosts after the named ones.
      {"--allowed-host", "Music.Example:8080", "a.example,b.example",
       [](const ServeSettings& s) { return Joined(s.allowed_hosts); }, "music.example,127.0.0.1",
       "a.example,b.example,127.0.0.1"},
      {"--max-upload-mib", "5", "6",
       [](const ServeSettings& s) { return std::to_string(s.max_upload_mib); }, "5", "6"},
      {"--public-url", "https://music.example/", "http://127.0.0.1:9",
       [](const ServeSettings& s) { return s.public_url + " " + Joined(s.allowed_hosts); },
       "https://music.example music.example,127.0.0.1", "http://127.0.0.1:9 127.0.0.1,127.0.0.1"},
      {"--trusted-proxy", "10.0.0.1", "10.0.0.2,::1",
       [](const ServeSettings& s) { return Joined(s.trusted_proxies); }, "10.0.0.1",
       "10.0.0.2,::1"},
      {"--password-hash-memory-mib", "8", "9",
       [](const ServeSettings& s) { return std::to_string(s.password_hash_memory_mib); }, "8", "9"},
      {"--password-hash-passes", "3", "4",
       [](const ServeSettings& s) { return std::to_string(s.password_hash_passes); }, "3", "4"},
      {"--app", "/srv/app", "/srv/other", [](const ServeSettings& s) { return s.app_dir.string(); },
       "/srv/app", "/srv/other"},
      {"--vision-api-key", "k1", "k2", [](const ServeSettings& s) { return s.vision_api_key; },
       "k1", "k2"},
      {"--open-rules", "", "1",
       [](const ServeSettings& s) { return std::string(s.open_rules ? "on" : "off"); }, "on", "on"},
  };
  return kCases;
}

TEST(ServeSettingsTest, EverySettingComesFromItsFlagElseItsVariable) {
  std::set<std::string_view> tested;
  for (const SettingCase& row : SettingCases()) {
    SCOPED_TRACE(row.flag);
    const ServeSetting* setting = nullptr;
    for (const ServeSetting& candidate : ServeSettingTable()) {
      if (candidate.flag == row.flag) setting = &candidate;
    }
    ASSERT_NE(setting, nullptr);
    tested.insert(setting->flag);
    // A switch takes no value argument, so its flag case parses the flag alone.
    const bool takes_value = setting->kind != SettingKind::kSwitch;
    std::vector<std::string> args = {row.flag};
    if (takes_value) args.push_back(row.flag_value);
    // The map holds only this row's variable; EnvironmentOf adds HOME.
    const Variables variable = {{std::string(setting->variable), row.variable_value}};

    Result<ServeSettings> from_flag = Parse(args);
    ASSERT_TRUE(from_flag.ok()) << from_flag.status().ToString();
    EXPECT_EQ(row.read(*from_flag), row.from_flag);
    Result<ServeSettings> from_variable = Parse({}, variable);
    ASSERT_TRUE(from_variable.ok()) << from_variable.status().ToString();
    EXPECT_EQ(row.read(*from_variable), row.from_variable);
    // The flag wins over the variable, also in its --flag=value form.
    if (takes_value) args = {row.flag + "=" + row.flag_value};
    // For a switch, args is still just the flag, so this runs the flag together with the variable
    // set to "1".
    Result<ServeSettings> both = Parse(args, variable);
    ASSERT_TRUE(both.ok()) << both.status().ToString();
    EXPECT_EQ(row.read(*both), row.from_flag);
  }
  // Every row except help must appear in the cases, so a new setting without a case fails here.
  for (const ServeSetting& setting : ServeSettingTable()) {
    if (setting.kind != SettingKind::kHelp) {
      EXPECT_TRUE(tested.contains(setting.flag)) << setting.flag;
    }
  }
}

TEST(ServeSettingsTest, DefaultsApplyWhenNeitherFlagNorVariableIsGiven) {
  Result<ServeSettings> plain = Parse({});
  ASSERT_TRUE(plain.ok()) << plain.status().ToString();
  // This comes from the fake HOME, because no XDG_DATA_HOME is set.
  EXPECT_EQ(plain->data_dir, "/home/ada/.local/share/lyravine");
  EXPECT_EQ(plain->host, "127.0.0.1");
  EXPECT_EQ(plain->port, 8787);
  EXPECT_EQ(Joined(plain->allowed_origins),
            "lyravine://app,http://127.0.0.1:5173,http://localhost:5173");
  // With nothing else given, the default listen host is the only allowed host.
  EXPECT_EQ(Joined(plain->allowed_hosts), "127.0.0.1");
  EXPECT_EQ(plain->password_hash_memory_mib, 19u);
  EXPECT_EQ(plain->password_hash_passes, 2u);
  EXPECT_EQ(plain->max_upload_mib, 200u);
  EXPECT_FALSE(plain->open_rules);
  EXPECT_FALSE(plain->help);

  EXPECT_EQ(Parse({}, {{"XDG_DATA_HOME", "/xdg"}})->data_dir, "/xdg/lyravine");
  // A variable that is set but empty still stands in: no origin is allowed.
  EXPECT_TRUE(Parse({}, {{"LYRAVINE_ALLOW_ORIGINS", ""}})->allowed_origins.empty());
  // A wildcard listen address names no host.
  EXPECT_TRUE(Parse({"--listen", "0.0.0.0:1"})->allowed_hosts.empty());
  // Any switch variable other than "1" leaves the switch off without error.
  EXPECT_FALSE(Parse({}, {{"LYRAVINE_OPEN_RULES", "0"}})->open_rules);
  // Help stops reading the arguments, even those that would be refused.
  EXPECT_TRUE(Parse({"--data", "/srv", "-h", "--bogus"})->help);
  // Without help, --listen here would fail for lack of a value.
  EXPECT_TRUE(Parse({"--help", "--listen"})->help);
}

TEST(ServeSettingsTest, RefusesBadArgumentsWithAMessageForTheUser) {
  struct Case {
    std::vector<std::string> args;
    Variables variables;
    std::string message;
  };
  // The messages name the flag even when the bad text came from a variable, as the
  // LYRAVINE_LISTEN, LYRAVINE_PASSWORD_HASH_PASSES and LYRAVINE_TRUSTED_PROXIES cases show.
  const std::vector<Case> cases = {
      {{"--bogus"}, {}, "unknown option \"--bogus\""},
      {{"serve"}, {}, "unknown option \"serve\""},
      {{"--listen"}, {}, "--listen needs a value"},
      {{"--listen", "127.0.0.1"}, {}, "--listen expects HOST:PORT, got \"127.0.0.1\""},
      {{"--listen", "127.0.0.1:99999"}, {}, "--listen has an invalid port \"99999\""},
      {{}, {{"LYRAVINE_LISTEN", ":80"}}, "--listen expects HOST:PORT, got \":80\""},
      {{"--data="}, {}, "the data directory may not be empty"},
      {{}, {{"LYRAVINE_DATA_DIR", ""}}, "the data directory may not be empty"},
      {{}, {{"HOME", ""}}, "neither XDG_DATA_HOME nor HOME is set; pass --data DIR"},
      {{"--app", ""}, {}, "--app may not be empty"},
      {{"--max-upload-mib", "0"},
       {},
       "--max-upload-mib expects a number from 1 to 65536, got \"0\""},
      {{},
       {{"LYRAVINE_PASSWORD_HASH_PASSES", "101"}},
       "--password-hash-passes expects a number from 1 to 100, got \"101\""},
      {{"--password-hash-memory-mib", "x"},
       {},
       "--password-hash-memory-mib expects a number from 1 to 4096, got \"x\""},
      {{"--public-url", "music.example"},
       {},
       "--public-url expects http://HOST[:PORT], got \"music.example\""},
      {{},
       {{"LYRAVINE_TRUSTED_PROXIES", "10.0.0.1,proxy"}},
       "--trusted-proxy expects an IP address, got \"proxy\""},
      {{"--allowed-host", "a b"},
       {},
       "--allowed-host expects a host name or IP address, got \"a b\""},
      {{"--open-rules=1"}, {}, "--open-rules takes no value"},
      {{"--open-rules", "--listen", "0.0.0.0:8787"},
       {},
       "--open-rules is only allowed on a loopback address, not 0.0.0.0"},
      {{"--listen", "10.0.0.1:8787"},
       {{"LYRAVINE_OPEN_RULES", "1"}},
       "--open-rules is only allowed on a loopback address, not 10.0.0.1"},
  };
  // Every case must fail as invalid-argument with exactly this message, so any change to a message
  // in the parsers must be made here as well.
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    Result<ServeSettings> parsed = Parse(row.args, row.variables);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.status().code(), Code::kInvalidArgument);
    EXPECT_EQ(parsed.status().message(), row.message);
  }
}

TEST(ServeSettingsTest, HelpNamesEverySettingAndItsVariableWithinTheWidth) {
  const std::string help = ServeOptionsHelp();
  for (const ServeSetting& setting : ServeSettingTable()) {
    // Requiring a space on each side checks that the flag is printed as an entry. The flagless
    // padding after "--help" supplies that space for rows with no value.
    EXPECT_NE(help.find("  " + std::string(setting.flag) + " "), std::string::npos) << setting.flag;
    // The help row's variable is empty, and finding an empty string always succeeds at 0, so this
    // check passes trivially for that row.
    EXPECT_NE(help.find(setting.variable), std::string::npos) << setting.variable;
  }
  EXPECT_NE(help.find("(LYRAVINE_ALLOW_ORIGINS, comma-separated)"), std::string::npos);
  EXPECT_NE(help.find("(LYRAVINE_OPEN_RULES=1)"), std::string::npos);
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // 98 is kHelpWidth. Continuation lines also start with spaces, because they are indented to
    // column 25.
    EXPECT_LE(line.size(), 98u) << line;
    EXPECT_TRUE(line.starts_with("  ")) << line;
  }
}

}  // namespace
}  // namespace lyravine::cli
