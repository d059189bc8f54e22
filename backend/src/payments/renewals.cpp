// The renewal step of the local provider: each active subscription (an artist's support or
// Gold) is charged again on the same day of every month (see calendar.h) to the card it was paid
// with; when that card cannot be charged what it bought ends exactly as a cancel ends it.
#include "core/limits.h"
#include "payments/calendar.h"
#include "payments/card_check.h"
#include "payments/gold_membership.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"
#include "payments/support_pair.h"
#include "query/query.h"

namespace lyravine::payments {
namespace {

// A subscription that has gone unrenewed this many periods (the service was down for years)
// is renewed over several runs rather than holding up this one.
constexpr int kMaxPeriodsPerRun = 24;

constexpr std::string_view kRenewalFailed = "renewal-failed";

std::optional<Card> SavedCard(const docs::DocumentRead& customer) {
  const Map* card = MapOf(customer, "card");
  if (card == nullptr) return std::nullopt;
  const auto integer = [card](std::string_view name) -> int {
    const auto found = card->find(name);
    return found != card->end() && found->second.is_integer()
               ? static_cast<int>(found->second.integer())
               : 0;
  };
  return Card{.last4 = "", .exp_month = integer("expMonth"), .exp_year = integer("expYear")};
}

// Ends what `subscription` grants, exactly as a cancel would: the support records of its pair or
// the Gold membership. Empty when the subscription changed since it was read.
Result<std::vector<docs::Write>> EndWrites(docs::Database& database,
                                           const docs::DocumentRead& subscription, Timestamp now) {
  const std::string fan = TextOf(subscription, "fanUid");
  if (ParseTier(TextOf(subscription, "tier")) == Tier::kGold) {
    LV_ASSIGN_OR_RETURN(GoldMembership membership, ReadGoldMembership(database, fan));
    if (membership.subscription.version != subscription.version) return std::vector<docs::Write>{};
    return EndGoldWrites(membership, now, kRenewalFailed);
  }
  LV_ASSIGN_OR_RETURN(SupportPair pair,
                      ReadSupportPair(database, fan, TextOf(subscription, "artistUid")));
  if (pair.subscription.version != subscription.version) return std::vector<docs::Write>{};
  return EndSupportWrites(pair, now, kRenewalFailed);
}

// Charges or ends one due period of `subscription`; false when it was not due (any more).
Result<bool> RenewOnce(docs::Database& database, const ResourcePath& subscription_path,
                       Timestamp now, RenewalReport& report) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(docs::DocumentRead subscription, database.Get(subscription_path));
    const std::optional<Timestamp> due = TimeOf(subscription, "nextRenewalAt");
    const std::optional<Timestamp> started = TimeOf(subscription, "startedAt");
    if (TextOf(subscription, "status") != "active" || !due || !started || now < *due) {
      return false;
    }
    const std::string fan = TextOf(subscription, "fanUid");
    const std::string artist = TextOf(subscription, "artistUid");
    LV_ASSIGN_OR_RETURN(ResourcePath customer_path, RecordPath(kCustomers, fan));
    LV_ASSIGN_OR_RETURN(docs::DocumentRead customer, database.Get(customer_path));
    const std::optional<Card> card = SavedCard(customer);
    const bool chargeable = TextOf(customer, "customerId") == TextOf(subscription, "customerId") &&
                            card && CardValidOn(*card, DateOf(*due));
    std::vector<docs::Write> writes;
    if (chargeable) {
      const Tier tier = ParseTier(TextOf(subscription, "tier")).value_or(Tier::kFan);
      const int64_t renewals = IntegerOf(subscription, "renewalsCharged") + 1;
      const std::string payment_id = NewSecretId("py_");
      LV_ASSIGN_OR_RETURN(ResourcePath ledger_path, RecordPath(kLedger, payment_id));
      Map entry_fields{{"paymentId", payment_id},
                       {"kind", "renewal"},
                       {"fanUid", fan},
                       {"tier", std::string(TierName(tier))},
                       {"amountCents", PriceCents(tier)},
                       {"currency", std::string(kCurrency)},
                       {"artistShareTenthCents", ArtistShareTenthCents(tier)},
                       {"subscriptionId", subscription_path.id()},
                       {"periodStart", *due}};
      if (tier != Tier::kGold) entry_fields.emplace("artistUid", artist);
      docs::Write entry = SetIfVersion(ledger_path, std::move(entry_fields), 0);
      StampCommitTime(entry, "createdAt");
      writes.push_back(std::move(entry));
      writes.push_back(UpdateIfVersion(
          subscription_path,
          Map{{"renewalsCharged", renewals},
              {"nextRenewalAt", AddMonths(*started, static_cast<int>(renewals) + 1)}},
          subscription.version));
      writes.push_back(VerifyVersion(customer_path, customer.version));
    } else {
      LV_ASSIGN_OR_RETURN(writes, EndWrites(database, subscription, now));
      if (writes.empty()) continue;
      writes.push_back(VerifyVersion(customer_path, customer.version));
    }
    Result<docs::CommitResult> committed = database.Commit(std::move(writes));
    if (committed.ok()) {
      ++(chargeable ? report.charged : report.ended);
      return chargeable;
    }
    if (committed.status().code() != Code::kAborted &&
        committed.status().code() != Code::kNotFound) {
      return committed.status();
    }
  }
  return Status(Code::kAborted, "subscription " + subscription_path.id() + " kept changing");
}

}  // namespace

Result<RenewalReport> LocalPaymentProvider::RenewDue() {
  const Timestamp now = clock_.Now();
  query::Query due;
  LV_ASSIGN_OR_RETURN(due.collection, ResourcePath::ParseCollection(kSubscriptions));
  due.filters.push_back({FieldPath({"status"}), query::Operator::kEqual, Value("active")});
  due.filters.push_back({FieldPath({"nextRenewalAt"}), query::Operator::kLessOrEqual, Value(now)});
  LV_ASSIGN_OR_RETURN(std::vector<Document> subscriptions, database_.RunQuery(due));
  RenewalReport report;
  for (const Document& subscription : subscriptions) {
    for (int period = 0; period < kMaxPeriodsPerRun; ++period) {
      LV_ASSIGN_OR_RETURN(bool charged, RenewOnce(database_, subscription.path, now, report));
      if (!charged) break;
    }
  }
  return report;
}

}  // namespace lyravine::payments
