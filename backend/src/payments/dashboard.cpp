// The dashboard page's side of the local provider: balance, supporters and payments, read-only.
#include "payments/local_provider.h"
#include "payments/payment_records.h"
#include "query/query.h"

namespace lyravine::payments {
namespace {

// Runs an equality-filtered query on one collection; a collection name that does not parse returns
// its error.
Result<std::vector<Document>> Where(docs::Database& database, std::string_view collection,
                                    std::vector<query::Filter> filters) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection(collection));
  query.filters = std::move(filters);
  return database.RunQuery(query);
}

// Puts a query result in the DocumentRead shape so that TextOf and the other field readers work on
// it.
docs::DocumentRead AsRead(const Document& document) {
  return docs::DocumentRead{document.path, document, document.version};
}

}  // namespace

Result<DashboardPage> LocalPaymentProvider::ShowDashboard(const std::string& token) {
  DashboardPage page;
  // An unusable token, a missing or expired link and an account not onboarded all return the page
  // as constructed, without saying which.
  Result<ResourcePath> link_path = RecordPath(kDashboardLinks, token);
  if (!link_path.ok()) return page;
  LV_ASSIGN_OR_RETURN(docs::DocumentRead link, database_.Get(*link_path));
  const std::optional<Timestamp> expires = TimeOf(link, "expiresAt");
  if (!link.document || !expires || clock_.Now() >= *expires) return page;
  const std::string uid = TextOf(link, "uid");
  LV_ASSIGN_OR_RETURN(ResourcePath account_path, RecordPath(kPayoutAccounts, uid));
  LV_ASSIGN_OR_RETURN(ResourcePath user_path, UserPath(uid));
  // GetAll answers in request order: owner[0] is the payout account and owner[1] the user.
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> owner,
                      database_.GetAll({account_path, user_path}));
  if (TextOf(owner[0], "status") != "onboarded") return page;
  page.found = true;
  page.account_id = TextOf(owner[0], "accountId");
  page.account_name = DisplayName(owner[1]);

  LV_ASSIGN_OR_RETURN(
      std::vector<Document> entries,
      Where(database_, kLedger, {{FieldPath({"artistUid"}), query::Operator::kEqual, Value(uid)}}));
  std::vector<int64_t> shares;
  for (const Document& document : entries) {
    const docs::DocumentRead entry = AsRead(document);
    DashboardPage::Payment payment;
    // An entry without createdAt takes the zero timestamp, so the newest-first sort puts it last.
    payment.at = TimeOf(entry, "createdAt").value_or(Timestamp{});
    payment.kind = TextOf(entry, "kind");
    payment.tier = ParseTier(TextOf(entry, "tier")).value_or(Tier::kFan);
    payment.amount_cents = IntegerOf(entry, "amountCents");
    payment.share_tenth_cents = IntegerOf(entry, "artistShareTenthCents");
    shares.push_back(payment.share_tenth_cents);
    page.payments.push_back(std::move(payment));
  }
  std::sort(page.payments.begin(), page.payments.end(),
            [](const auto& a, const auto& b) { return a.at > b.at; });
  // The shares are collected in query order before the sort; the sort reorders only the listed
  // payments.
  page.balance_cents = BalanceCents(shares);

  // Only active subscriptions list as supporters, and one user record is read per supporter for
  // the name.
  LV_ASSIGN_OR_RETURN(std::vector<Document> subscriptions,
                      Where(database_, kSubscriptions,
                            {{FieldPath({"artistUid"}), query::Operator::kEqual, Value(uid)},
                             {FieldPath({"status"}), query::Operator::kEqual, Value("active")}}));
  for (const Document& document : subscriptions) {
    const docs::DocumentRead subscription = AsRead(document);
    LV_ASSIGN_OR_RETURN(ResourcePath fan_path, UserPath(TextOf(subscription, "fanUid")));
    LV_ASSIGN_OR_RETURN(docs::DocumentRead fan, database_.Get(fan_path));
    page.supporters.push_back(
        {DisplayName(fan), ParseTier(TextOf(subscription, "tier")).value_or(Tier::kFan)});
  }
  return page;
}

}  // namespace lyravine::payments
