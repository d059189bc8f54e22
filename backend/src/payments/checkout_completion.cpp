// The checkout page's side of the local provider: showing, paying and cancelling a session.
#include "core/limits.h"
#include "notifications/notification_writes.h"
#include "payments/calendar.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"
#include "payments/support_pair.h"

namespace lyravine::payments {
namespace {

using State = CheckoutPage::State;

// The session and what its page shows before any post is looked at.
struct SessionRead {
  docs::DocumentRead session;
  CheckoutPage page;
};

Result<SessionRead> ReadSession(docs::Database& database, const std::string& id, Timestamp now) {
  SessionRead read;
  Result<ResourcePath> path = RecordPath(kCheckoutSessions, id);
  if (!path.ok()) return read;  // an id that cannot exist: kGone
  LV_ASSIGN_OR_RETURN(read.session, database.Get(*path));
  if (!read.session.document) return read;
  CheckoutPage& page = read.page;
  page.tier = ParseTier(TextOf(read.session, "tier")).value_or(Tier::kFan);
  page.return_origin = TextOf(read.session, "returnOrigin");
  page.form_token = TextOf(read.session, "formToken");
  page.message = TextOf(read.session, "message");
  LV_ASSIGN_OR_RETURN(ResourcePath artist, UserPath(TextOf(read.session, "artistUid")));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead artist_record, database.Get(artist));
  page.artist_name = DisplayName(artist_record);
  const std::string status = TextOf(read.session, "status");
  const std::optional<Timestamp> expires = TimeOf(read.session, "expiresAt");
  if (status == "paid") {
    page.state = State::kPaid;
  } else if (status == "cancelled") {
    page.state = State::kCancelled;
  } else if (status == "refused") {
    page.state = State::kRefused;
  } else if (status == "open" && expires && now < *expires) {
    page.state = State::kOpen;
  }
  return read;
}

Status KeptChanging() {
  return Status(Code::kAborted, "the checkout kept changing; reload the page");
}

}  // namespace

Result<CheckoutPage> LocalPaymentProvider::ShowCheckout(const std::string& id) {
  return ShowWithNewFormToken(
      database_, [&] { return ReadSession(database_, id, clock_.Now()); }, "checkout");
}

Result<CheckoutPage> LocalPaymentProvider::CancelCheckout(const std::string& id,
                                                          const std::string& form_token) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(SessionRead read, ReadSession(database_, id, clock_.Now()));
    if (read.page.state == State::kGone) return read.page;
    if (form_token != read.page.form_token) {
      read.page.state = State::kStale;
      return read.page;
    }
    if (read.page.state != State::kOpen) return read.page;
    Result<docs::CommitResult> committed = database_.Commit(
        {UpdateIfVersion(read.session.path, Map{{"status", "cancelled"}}, read.session.version)});
    if (committed.ok()) {
      read.page.state = State::kCancelled;
      return read.page;
    }
    if (!Retryable(committed.status())) return committed.status();
  }
  return KeptChanging();
}

Result<CheckoutPage> LocalPaymentProvider::PayCheckout(const std::string& id,
                                                       const std::string& form_token,
                                                       const CardForm& card_form) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    const Timestamp now = clock_.Now();
    LV_ASSIGN_OR_RETURN(SessionRead read, ReadSession(database_, id, now));
    CheckoutPage& page = read.page;
    if (page.state == State::kGone) return page;
    if (form_token != page.form_token) {
      page.state = State::kStale;
      return page;
    }
    if (page.state != State::kOpen) return page;
    const std::string fan = TextOf(read.session, "fanUid");
    const std::string artist = TextOf(read.session, "artistUid");
    LV_ASSIGN_OR_RETURN(SupportPair pair, ReadSupportPair(database_, fan, artist));
    const std::optional<Tier> held = pair.supported_tier();
    if (held && Covers(*held, page.tier)) {
      // Another window paid first: this one charges nothing and says why.
      page.message = "You already support " + page.artist_name + " as a " +
                     (*held == Tier::kPremium ? "premium fan" : "fan") + ". Nothing was charged.";
      Result<docs::CommitResult> refused = database_.Commit(
          {UpdateIfVersion(read.session.path, Map{{"status", "refused"}, {"message", page.message}},
                           read.session.version),
           VerifyVersion(pair.fan_of.path, pair.fan_of.version)});
      if (refused.ok()) {
        page.state = State::kRefused;
        return page;
      }
      if (!Retryable(refused.status())) return refused.status();
      continue;
    }
    Result<Card> card = CheckCard(card_form, DateOf(now));
    if (!card.ok()) {
      page.message = card.status().message();
      page.typed = card_form;
      page.typed.cvc.clear();
      return page;
    }

    LV_ASSIGN_OR_RETURN(ResourcePath customer_path, RecordPath(kCustomers, fan));
    LV_ASSIGN_OR_RETURN(ResourcePath fan_user_path, UserPath(fan));
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> payer,
                        database_.GetAll({customer_path, fan_user_path}));
    const docs::DocumentRead& customer = payer[0];
    std::string customer_id = TextOf(customer, "customerId");
    if (customer_id.empty()) customer_id = NewSecretId("cus_");
    const std::string payment_id = NewSecretId("py_");
    const std::string subscription_id = SubscriptionId(fan, artist);
    const std::string tier(TierName(page.tier));
    LV_ASSIGN_OR_RETURN(ResourcePath ledger_path, RecordPath(kLedger, payment_id));

    std::vector<docs::Write> writes;
    writes.push_back(UpdateIfVersion(read.session.path,
                                     Map{{"status", "paid"}, {"paymentId", payment_id}},
                                     read.session.version));
    docs::Write entry =
        SetIfVersion(ledger_path,
                     Map{{"paymentId", payment_id},
                         {"kind", "checkout"},
                         {"fanUid", fan},
                         {"artistUid", artist},
                         {"tier", tier},
                         {"amountCents", PriceCents(page.tier)},
                         {"currency", std::string(kCurrency)},
                         {"artistShareTenthCents", ArtistShareTenthCents(page.tier)},
                         {"subscriptionId", subscription_id},
                         {"sessionId", id}},
                     0);
    StampCommitTime(entry, "createdAt");
    writes.push_back(std::move(entry));
    writes.push_back(SetIfVersion(pair.subscription.path,
                                  Map{{"fanUid", fan},
                                      {"artistUid", artist},
                                      {"tier", tier},
                                      {"amountCents", PriceCents(page.tier)},
                                      {"currency", std::string(kCurrency)},
                                      {"status", "active"},
                                      {"startedAt", now},
                                      {"renewalsCharged", 0},
                                      {"nextRenewalAt", AddMonths(now, 1)},
                                      {"customerId", customer_id}},
                                  pair.subscription.version));
    for (const docs::DocumentRead* record : {&pair.fans, &pair.fan_of}) {
      docs::Write support = SetIfVersion(record->path, Map{{"tier", tier}}, record->version);
      StampCommitTime(support, "became_at");
      writes.push_back(std::move(support));
    }
    writes.push_back(SetIfVersion(customer_path,
                                  Map{{"uid", fan},
                                      {"customerId", customer_id},
                                      {"card", Map{{"last4", card->last4},
                                                   {"expMonth", card->exp_month},
                                                   {"expYear", card->exp_year},
                                                   {"name", card->name}}}},
                                  customer.version));
    if (payer[1].document) {
      writes.push_back(
          UpdateIfVersion(fan_user_path, Map{{"stripeCustomerId", customer_id}}, payer[1].version));
    }
    if (!held) {
      LV_ASSIGN_OR_RETURN(std::vector<docs::Write> notice,
                          notifications::NotificationWrites({.to_uid = artist,
                                                             .sender_uid = fan,
                                                             .tag = notifications::kNewFanTag,
                                                             .song_id = "",
                                                             .artist_id = artist,
                                                             .date = now}));
      for (docs::Write& write : notice) writes.push_back(std::move(write));
    }
    Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
    if (committed.ok()) {
      page.state = State::kPaid;
      return page;
    }
    if (!Retryable(committed.status())) return committed.status();
  }
  return KeptChanging();
}

}  // namespace lyravine::payments
