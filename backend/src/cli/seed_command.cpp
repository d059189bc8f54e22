#include "cli/seed_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/demo_seed.h"
#include "cli/operator_accounts.h"
#include "cli/serve_settings.h"
#include "files/object_store.h"

namespace lyravine::cli {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: lyravine-server seed --demo [--data DIR] [--public-url URL]\n"
    "  --public-url: the base of the demo files' download addresses, as `serve` will use it\n"
    "  (LYRAVINE_PUBLIC_URL; default http://127.0.0.1:8787, the address `serve` listens on).\n"
    "  LYRAVINE_DEMO_PASSWORD: the password of every demo account (at least 8 characters);\n"
    "  without it each account gets a random one. Either way they are printed.\n";
constexpr std::string_view kDemoPasswordVariable = "LYRAVINE_DEMO_PASSWORD";
constexpr std::size_t kMinDemoPasswordLength = 8;

int Fail(const Status& status) {
  std::fprintf(stderr, "lyravine-server seed: %s\n", status.ToString().c_str());
  return kFailure;
}

// The base of download addresses: the public address, or the address `serve` listens on.
std::string PublicBase(const ServeSettings& settings) {
  if (!settings.public_url.empty()) return settings.public_url;
  return "http://" + settings.host + ":" + std::to_string(settings.port);
}

void PrintLine(const nlohmann::json& line) { std::printf("%s\n", line.dump().c_str()); }

void Print(const DemoSeed& seed) {
  for (const DemoPerson& person : seed.people) {
    PrintLine({{"account", person.role},
               {"email", person.email},
               {"password", person.password},
               {"uid", person.uid}});
  }
  for (const DemoAffiliateCode& code : seed.affiliate_codes) {
    PrintLine({{"affiliateCode", code.code}, {"registration", code.registration}});
  }
}

}  // namespace

int RunSeedCommand(const std::vector<std::string>& args) {
  bool demo = false;
  std::vector<std::string> data;  // passed on to the serve settings rules
  bool valid = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--demo") {
      demo = true;
    } else if (args[i] == "--data" && i + 1 < args.size()) {
      data.insert(data.end(), {"--data", args[++i]});
    } else if (args[i].starts_with("--data=")) {
      data.push_back(args[i]);
    } else if (args[i] == "--public-url" && i + 1 < args.size()) {
      data.insert(data.end(), {"--public-url", args[++i]});
    } else {
      valid = false;
    }
  }
  if (!demo || !valid) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  const std::string password = ProcessEnvironment(kDemoPasswordVariable).value_or("");
  if (!password.empty() && password.size() < kMinDemoPasswordLength) {
    std::fprintf(stderr, "lyravine-server seed: %s must have at least %zu characters\n",
                 kDemoPasswordVariable.data(), kMinDemoPasswordLength);
    return kUsageError;
  }
  Result<ServeSettings> settings = ParseServeSettings(data, ProcessEnvironment);
  if (!settings.ok()) return Fail(settings.status());
  Result<std::unique_ptr<OperatorAccounts>> opened = OperatorAccounts::Open(*settings);
  if (!opened.ok()) return Fail(opened.status());
  OperatorAccounts& store = **opened;
  Result<DemoSeed> seed = Status(Code::kInternal, "");
  {
    Result<std::unique_ptr<files::ObjectStore>> objects = files::ObjectStore::Open(
        store.database(),
        files::ObjectStoreOptions{
            settings->data_dir, uint64_t{settings->max_upload_mib} * 1024 * 1024, &store.clock()});
    if (objects.ok()) {
      seed = SeedDemo(
          {store.database(), store.accounts(), **objects, store.clock(), PublicBase(*settings)},
          password);
    } else {
      seed = objects.status();
    }
  }
  opened->reset();
  if (!seed.ok()) return Fail(seed.status());
  Print(*seed);
  return 0;
}

}  // namespace lyravine::cli
