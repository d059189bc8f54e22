#include "cli/payments_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/serve_settings.h"
#include "docs/database.h"
#include "payments/calendar.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"

namespace lyravine::cli {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage = "usage: lyravine-server payments list [--data DIR]\n";

int Fail(const Status& status) {
  std::fprintf(stderr, "lyravine-server payments: %s\n", status.ToString().c_str());
  return kFailure;
}

nlohmann::json EntryJson(const Document& document) {
  const docs::DocumentRead entry{document.path, document, document.version};
  const std::optional<Timestamp> created = payments::TimeOf(entry, "createdAt");
  return {{"paymentId", document.path.id()},
          {"createdAt", created ? payments::Rfc3339(*created) : ""},
          {"kind", payments::TextOf(entry, "kind")},
          {"fanUid", payments::TextOf(entry, "fanUid")},
          {"artistUid", payments::TextOf(entry, "artistUid")},
          {"tier", payments::TextOf(entry, "tier")},
          {"amountCents", payments::IntegerOf(entry, "amountCents")},
          {"currency", payments::TextOf(entry, "currency")},
          {"artistShareTenthCents", payments::IntegerOf(entry, "artistShareTenthCents")},
          {"subscriptionId", payments::TextOf(entry, "subscriptionId")},
          {"partyId", payments::TextOf(entry, "partyId")},
          {"refundOf", payments::TextOf(entry, "refundOf")}};
}

}  // namespace

int RunPaymentsCommand(const std::vector<std::string>& args) {
  std::vector<std::string> data;
  bool listed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "list" && !listed) {
      listed = true;
    } else if (args[i] == "--data" && i + 1 < args.size()) {
      data = {"--data", args[++i]};
    } else if (args[i].starts_with("--data=")) {
      data = {args[i]};
    } else {
      listed = false;
      break;
    }
  }
  if (!listed) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kUsageError;
  }
  Result<ServeSettings> settings = ParseServeSettings(data, ProcessEnvironment);
  if (!settings.ok()) return Fail(settings.status());
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings->data_dir, nullptr});
  if (!opened.ok()) return Fail(opened.status());
  SystemClock clock;
  payments::LocalPaymentProvider provider(**opened, clock);
  Result<std::vector<Document>> ledger = provider.Ledger();
  (*opened)->Shutdown();
  if (!ledger.ok()) return Fail(ledger.status());
  for (const Document& entry : *ledger) std::printf("%s\n", EntryJson(entry).dump().c_str());
  return 0;
}

}  // namespace lyravine::cli
