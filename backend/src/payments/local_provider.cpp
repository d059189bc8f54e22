/*
 * Carries out the provider's commands against the database: opening checkout sessions, cancelling
 * support and Gold subscriptions, starting payout onboarding, issuing dashboard links and listing
 * the ledger. Each change that depends on existing state reads, builds writes conditioned on the
 * versions it read and commits them together. On a conflict it reads again, up to
 * limits::kMaxServiceCommitAttempts times, and then answers with KeptChanging. Sessions and links
 * are stored under a fresh secret id with an expiry, and the page address returned to the caller
 * carries that id.
 */
#include "payments/local_provider.h"

#include "core/limits.h"
#include "payments/gold_membership.h"
#include "payments/payment_records.h"
#include "payments/support_pair.h"
#include "query/query.h"

namespace lyravine::payments {
namespace {

// The address of a payment page: {base}/pay/{kind}/{id}.
std::string PageAddress(const std::string& base, std::string_view kind, std::string_view id) {
  std::string address = base;
  address.append("/pay/").append(kind).append("/").append(id);
  return address;
}

// kAborted tells the caller that only the retry budget ran out, so repeating the call may succeed.
Status KeptChanging(std::string_view what) {
  return Status(Code::kAborted, std::string(what) + " kept changing; try again");
}

}  // namespace

Result<std::string> LocalPaymentProvider::OpenCheckoutSession(Map fields,
                                                              const std::string& return_origin,
                                                              const std::string& service_url) {
  // The secret id is both the record key and the last part of the page address, so the address
  // alone finds the session.
  const std::string id = NewSecretId("cs_");
  LV_ASSIGN_OR_RETURN(ResourcePath path, RecordPath(kCheckoutSessions, id));
  const Timestamp now = clock_.Now();
  // insert_or_assign overrides any caller field of the same name, so the lifecycle fields below
  // always hold these values.
  fields.insert_or_assign("currency", std::string(kCurrency));
  fields.insert_or_assign("status", "open");
  fields.insert_or_assign("returnOrigin", return_origin);
  fields.insert_or_assign("formToken", NewSecretId(""));
  fields.insert_or_assign("createdAt", now);
  fields.insert_or_assign("expiresAt", Timestamp{now.micros + kSessionLifetimeMicros});
  // Version 0 is the version this code writes against for a record that does not exist yet, so a
  // clash with an existing id fails the commit.
  LV_RETURN_IF_ERROR(database_.Commit({SetIfVersion(path, std::move(fields), 0)}).status());
  return PageAddress(service_url, "checkout", id);
}

Result<std::string> LocalPaymentProvider::StartCheckout(const CheckoutRequest& request) {
  Map fields{{"fanUid", request.fan_uid},
             {"tier", std::string(TierName(request.tier))},
             {"amountCents", PriceCents(request.tier)}};
  // Gold has no artist, so its session carries no artistUid at all.
  if (request.tier != Tier::kGold) fields.emplace("artistUid", request.artist_uid);
  return OpenCheckoutSession(std::move(fields), request.return_origin, request.service_url);
}

Status LocalPaymentProvider::CancelSubscription(const CancelRequest& request) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    // Every attempt reads the pair again, so its writes are conditioned on fresh versions.
    LV_ASSIGN_OR_RETURN(SupportPair pair,
                        ReadSupportPair(database_, request.fan_uid, request.artist_uid));
    std::vector<docs::Write> writes;
    // With a removed record named, the cancel goes on only while that record is absent. If it
    // exists the call succeeds without writing, and VerifyVersion(…, 0) fails the commit if the
    // record appears before it lands.
    if (request.removed_record) {
      LV_ASSIGN_OR_RETURN(docs::DocumentRead removed, database_.Get(*request.removed_record));
      if (removed.document) return Status::Ok();
      writes.push_back(VerifyVersion(*request.removed_record, 0));
    }
    std::vector<docs::Write> ending = EndSupportWrites(pair, clock_.Now(), "cancelled");
    // Nothing active is left to end, so a repeated cancel also succeeds.
    if (ending.empty()) return Status::Ok();
    for (docs::Write& write : ending) writes.push_back(std::move(write));
    Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
    if (committed.ok()) return Status::Ok();
    // Only kAborted and kNotFound lead to another attempt; any other error is returned as it is.
    if (committed.status().code() != Code::kAborted &&
        committed.status().code() != Code::kNotFound) {
      return committed.status();
    }
  }
  return KeptChanging("the subscription");
}

Status LocalPaymentProvider::CancelGoldMembership(const std::string& uid) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(GoldMembership membership, ReadGoldMembership(database_, uid));
    std::vector<docs::Write> ending = EndGoldWrites(membership, clock_.Now(), "cancelled");
    // Empty when no subscription is active and `isGoldMember` is not true, which makes a second
    // cancel return Ok.
    if (ending.empty()) return Status::Ok();
    Result<docs::CommitResult> committed = database_.Commit(std::move(ending));
    if (committed.ok()) return Status::Ok();
    if (!Retryable(committed.status())) return committed.status();
  }
  return KeptChanging("the Gold membership");
}

Result<std::string> LocalPaymentProvider::StartPayoutOnboarding(const std::string& uid,
                                                                const std::string& service_url) {
  LV_ASSIGN_OR_RETURN(ResourcePath account_path, RecordPath(kPayoutAccounts, uid));
  LV_ASSIGN_OR_RETURN(ResourcePath user_path, UserPath(uid));
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    // Both records come from one GetAll, so their versions belong to the same read.
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                        database_.GetAll({account_path, user_path}));
    const docs::DocumentRead& account = reads[0];
    std::string account_id = TextOf(account, "accountId");
    std::vector<docs::Write> writes;
    const Timestamp now = clock_.Now();
    // A missing or closed account gets a new id and a pending record conditioned on the version
    // read. Otherwise VerifyVersion ties the commit to the account as it was read, so a concurrent
    // change aborts it.
    if (!account.document || TextOf(account, "status") == "closed") {
      account_id = NewSecretId("acct_");
      writes.push_back(SetIfVersion(account_path,
                                    Map{{"accountId", account_id},
                                        {"ownerUid", uid},
                                        {"status", "pending"},
                                        {"createdAt", now}},
                                    account.version));
    } else {
      writes.push_back(VerifyVersion(account_path, account.version));
    }
    // The user record is touched only if it exists and points elsewhere. The precondition is
    // changed to "exists, any version" instead of version 0, and merge kAll keeps the record's
    // other fields.
    if (reads[1].document && TextOf(reads[1], "stripeAccountId") != account_id) {
      docs::Write user = SetIfVersion(user_path, Map{{"stripeAccountId", account_id}}, 0);
      user.precondition = {.exists = true, .version = std::nullopt};
      user.merge = docs::Write::Merge::kAll;
      writes.push_back(std::move(user));
    }
    // Every call opens a new onboarding session, even for an existing account; each attempt draws
    // a new id.
    const std::string session_id = NewSecretId("ob_");
    LV_ASSIGN_OR_RETURN(ResourcePath session_path, RecordPath(kOnboardingSessions, session_id));
    writes.push_back(
        SetIfVersion(session_path,
                     Map{{"uid", uid},
                         {"accountId", account_id},
                         {"status", "open"},
                         {"formToken", NewSecretId("")},
                         {"expiresAt", Timestamp{now.micros + kSessionLifetimeMicros}}},
                     0));
    Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
    if (committed.ok()) return PageAddress(service_url, "onboarding", session_id);
    // Only kAborted leads to another attempt here.
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return KeptChanging("the payout account");
}

Result<std::string> LocalPaymentProvider::DashboardLink(const std::string& uid,
                                                        const std::string& service_url) {
  LV_ASSIGN_OR_RETURN(ResourcePath account_path, RecordPath(kPayoutAccounts, uid));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead account, database_.Get(account_path));
  // Only an account whose status reads "onboarded" gets a link.
  if (TextOf(account, "status") != "onboarded") {
    return FailedPrecondition("Finish setting up your payout account first.");
  }
  // A new key cannot conflict with anything, so the link is written once without a retry loop; it
  // expires after kDashboardLifetimeMicros.
  const std::string token = NewSecretId("dl_");
  LV_ASSIGN_OR_RETURN(ResourcePath link_path, RecordPath(kDashboardLinks, token));
  const Timestamp now = clock_.Now();
  LV_RETURN_IF_ERROR(
      database_
          .Commit({SetIfVersion(
              link_path,
              Map{{"uid", uid}, {"expiresAt", Timestamp{now.micros + kDashboardLifetimeMicros}}},
              0)})
          .status());
  return PageAddress(service_url, "dashboard", token);
}

Result<std::vector<Document>> LocalPaymentProvider::Ledger() {
  query::Query ledger;
  LV_ASSIGN_OR_RETURN(ledger.collection, ResourcePath::ParseCollection(kLedger));
  // Ascending createdAt gives the oldest entry first.
  ledger.order_by.push_back({FieldPath({"createdAt"}), query::Direction::kAscending});
  return database_.RunQuery(ledger);
}

}  // namespace lyravine::payments
