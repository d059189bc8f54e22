// Deleting a user's payment data: every subscription paid or received ends (both support
// records go with it; Gold ends with `isGoldMember` false), the payout account is closed and its
// identity erased, the saved card is erased, the payment fields leave the user record, and the
// ledger keeps its amounts under an anonymised id. Each step commits on its own and may run again:
// a failed deletion is finished by calling it once more.
#include "core/limits.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"
#include "payments/support_pair.h"
#include "query/query.h"

namespace lyravine::payments {
namespace {

// Writes per commit when rewriting or deleting many records, under the store's 500.
constexpr std::size_t kWritesPerCommit = 400;

Result<std::vector<Document>> Where(docs::Database& database, std::string_view collection,
                                    std::string_view field, const std::string& uid) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection(collection));
  query.filters.push_back({FieldPath({std::string(field)}), query::Operator::kEqual, Value(uid)});
  return database.RunQuery(query);
}

Status CommitInChunks(docs::Database& database, std::vector<docs::Write> writes) {
  for (std::size_t start = 0; start < writes.size(); start += kWritesPerCommit) {
    const std::size_t end = std::min(writes.size(), start + kWritesPerCommit);
    std::vector<docs::Write> chunk(
        std::make_move_iterator(writes.begin() + static_cast<std::ptrdiff_t>(start)),
        std::make_move_iterator(writes.begin() + static_cast<std::ptrdiff_t>(end)));
    LV_RETURN_IF_ERROR(database.Commit(std::move(chunk)).status());
  }
  return Status::Ok();
}

docs::Write Delete(const ResourcePath& path) {
  docs::Write write;
  write.kind = docs::Write::Kind::kDelete;
  write.path = path;
  return write;
}

}  // namespace

Status LocalPaymentProvider::DeleteCustomerData(const std::string& uid) {
  // Subscriptions first, so that no renewal charges a card that is about to go.
  LV_RETURN_IF_ERROR(CancelGoldMembership(uid));
  for (std::string_view side : {"fanUid", "artistUid"}) {
    LV_ASSIGN_OR_RETURN(std::vector<Document> subscriptions,
                        Where(database_, kSubscriptions, side, uid));
    for (const Document& subscription : subscriptions) {
      const docs::DocumentRead read{subscription.path, subscription, subscription.version};
      if (ParseTier(TextOf(read, "tier")) == Tier::kGold) continue;  // ended above
      LV_RETURN_IF_ERROR(CancelSubscription(
          {.fan_uid = TextOf(read, "fanUid"), .artist_uid = TextOf(read, "artistUid")}));
    }
    LV_ASSIGN_OR_RETURN(subscriptions, Where(database_, kSubscriptions, side, uid));
    std::vector<docs::Write> erase;
    erase.reserve(subscriptions.size());
    for (const Document& subscription : subscriptions) erase.push_back(Delete(subscription.path));
    LV_RETURN_IF_ERROR(CommitInChunks(database_, std::move(erase)));
  }

  // Open sessions and links of the user lead nowhere any more.
  std::vector<docs::Write> erase;
  for (const auto& [collection, field] :
       {std::pair{kCheckoutSessions, "fanUid"}, std::pair{kCheckoutSessions, "artistUid"},
        std::pair{kOnboardingSessions, "uid"}, std::pair{kDashboardLinks, "uid"}}) {
    LV_ASSIGN_OR_RETURN(std::vector<Document> records, Where(database_, collection, field, uid));
    for (const Document& record : records) erase.push_back(Delete(record.path));
  }
  LV_ASSIGN_OR_RETURN(ResourcePath customer, RecordPath(kCustomers, uid));
  erase.push_back(Delete(customer));
  LV_ASSIGN_OR_RETURN(ResourcePath account_path, RecordPath(kPayoutAccounts, uid));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead account, database_.Get(account_path));
  if (account.document) {
    // The account stays as a closed shell so that its id is never handed out again.
    erase.push_back(SetIfVersion(account_path,
                                 Map{{"accountId", TextOf(account, "accountId")},
                                     {"status", "closed"},
                                     {"closedAt", clock_.Now()}},
                                 account.version));
  }
  LV_RETURN_IF_ERROR(CommitInChunks(database_, std::move(erase)));

  // The ledger keeps every amount, so balances and totals stay right, under one new id.
  const std::string anonymous = NewSecretId("deleted_");
  std::vector<docs::Write> anonymise;
  for (std::string_view side : {"fanUid", "artistUid"}) {
    LV_ASSIGN_OR_RETURN(std::vector<Document> entries, Where(database_, kLedger, side, uid));
    for (const Document& entry : entries) {
      anonymise.push_back(
          UpdateIfVersion(entry.path, Map{{std::string(side), anonymous}}, entry.version));
    }
  }
  LV_RETURN_IF_ERROR(CommitInChunks(database_, std::move(anonymise)));

  LV_ASSIGN_OR_RETURN(ResourcePath user_path, UserPath(uid));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead user, database_.Get(user_path));
  if (!user.document) return Status::Ok();
  docs::Write fields;
  fields.kind = docs::Write::Kind::kUpdate;
  fields.path = user_path;
  for (const char* name : {"stripeAccountId", "isStripeOnboarded", "stripeCustomerId"}) {
    fields.transforms.push_back({FieldPath({name}), docs::FieldTransform::Kind::kDelete, Value()});
  }
  return database_.Commit({std::move(fields)}).status();
}

}  // namespace lyravine::payments
