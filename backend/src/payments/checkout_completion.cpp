// The checkout page's side of the local provider: showing, paying and cancelling a session, for
// an artist's support and for the Gold membership alike; tickets pay in ticket_completion.cpp.
#include "core/limits.h"
#include "notifications/notification_writes.h"
#include "payments/calendar.h"
#include "payments/checkout_session.h"
#include "payments/gold_membership.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"
#include "payments/support_pair.h"

namespace lyravine::payments {
namespace {

using State = CheckoutPage::State;

// Both retry loops return this once every one of limits::kMaxServiceCommitAttempts attempts has
// lost to a concurrent change.
Status KeptChanging() {
  return Status(Code::kAborted, "the checkout kept changing; reload the page");
}

// What paying a session buys, read with the records the payment is conditioned on: an
// artist's support (with the payer's user record, for the customer id) or the Gold membership.
struct Purchase {
  std::string fan;
  // ReadPurchase sets exactly one of support and gold, according to the session's tier;
  // subscription() and GrantWrites rely on that.
  std::optional<SupportPair> support;
  std::optional<GoldMembership> gold;
  docs::DocumentRead payer;  // users/{fan}; read for support only, Gold reads it itself

  // Picks the subscription record the payment will overwrite; it dereferences support unchecked,
  // so it needs a Purchase built by ReadPurchase.
  const docs::DocumentRead& subscription() const {
    return gold ? gold->subscription : support->subscription;
  }
};

// Reads every record the payment's commit will be conditioned on: for Gold the membership records,
// and for any other tier the fan–artist pair and then the payer's user record.
Result<Purchase> ReadPurchase(docs::Database& database, const docs::DocumentRead& session,
                              Tier tier) {
  // The fan comes from the session record, not from the caller, so the payer is whoever the
  // session was opened for.
  Purchase purchase{.fan = TextOf(session, "fanUid")};
  if (tier == Tier::kGold) {
    LV_ASSIGN_OR_RETURN(purchase.gold, ReadGoldMembership(database, purchase.fan));
    return purchase;
  }
  LV_ASSIGN_OR_RETURN(purchase.support,
                      ReadSupportPair(database, purchase.fan, TextOf(session, "artistUid")));
  // The user record is read so that GrantWrites can condition the customer-id update on its
  // version.
  LV_ASSIGN_OR_RETURN(ResourcePath payer, UserPath(purchase.fan));
  LV_ASSIGN_OR_RETURN(purchase.payer, database.Get(payer));
  return purchase;
}

// Why a payer who already holds what the session sells pays nothing, and the records as read
// that decided it.
struct Refusal {
  std::string message;
  std::vector<docs::Write> conditions;
};

// A refusal only when the payer already holds what is on sale; nullopt means go on to charge.
std::optional<Refusal> RefusalOf(const Purchase& purchase, const CheckoutPage& page) {
  if (purchase.gold) {
    // member() counts an active Gold subscription or a true isGoldMember flag, so either one alone
    // refuses.
    if (!purchase.gold->member()) return std::nullopt;
    // Both records that decided membership are version-checked, so the refusal commit fails and
    // retries if either changed since the read.
    return Refusal{
        "You are already a Gold member. Nothing was charged.",
        {VerifyVersion(purchase.gold->subscription.path, purchase.gold->subscription.version),
         VerifyVersion(purchase.gold->user.path, purchase.gold->user.version)}};
  }
  const SupportPair& pair = *purchase.support;
  const std::optional<Tier> held = pair.supported_tier();
  // A payer with no held tier is new, and one whose held tier does not Cover the one on sale goes
  // on to pay; only covering refuses.
  if (!held || !Covers(*held, page.tier)) return std::nullopt;
  return Refusal{"You already support " + page.artist_name + " as a " +
                     (*held == Tier::kPremium ? "premium fan" : "fan") + ". Nothing was charged.",
                 {VerifyVersion(pair.fan_of.path, pair.fan_of.version)}};
}

// What the payment grants besides the subscription: both support records, the customer id and
// the artist's "new fan" notice when the payer did not support the artist before; or Gold.
Result<std::vector<docs::Write>> GrantWrites(const Purchase& purchase, Tier tier,
                                             const std::string& customer_id, Timestamp now) {
  // Gold grants one merge into the user record, setting the flag and the customer id.
  if (purchase.gold) return std::vector<docs::Write>{GrantGoldWrite(*purchase.gold, customer_id)};
  const SupportPair& pair = *purchase.support;
  std::vector<docs::Write> writes;
  // Both sides of the pair get the new tier, each conditioned on the version it was read at;
  // became_at takes the commit time.
  for (const docs::DocumentRead* record : {&pair.fans, &pair.fan_of}) {
    docs::Write support =
        SetIfVersion(record->path, Map{{"tier", std::string(TierName(tier))}}, record->version);
    StampCommitTime(support, "became_at");
    writes.push_back(std::move(support));
  }
  // The customer id goes on the user record only when that record exists; no user record is
  // created here.
  if (purchase.payer.document) {
    writes.push_back(UpdateIfVersion(purchase.payer.path, Map{{"stripeCustomerId", customer_id}},
                                     purchase.payer.version));
  }
  // The pair was read before this payment, so an upgrade from a held tier sends no new-fan notice;
  // only a first-time supporter does.
  if (!pair.supported_tier()) {
    LV_ASSIGN_OR_RETURN(std::vector<docs::Write> notice,
                        notifications::NotificationWrites({.to_uid = pair.artist,
                                                           .sender_uid = pair.fan,
                                                           .tag = notifications::kNewFanTag,
                                                           .song_id = "",
                                                           .artist_id = pair.artist,
                                                           .date = now}));
    for (docs::Write& write : notice) writes.push_back(std::move(write));
  }
  return writes;
}

}  // namespace

// The page's form_token is what CancelCheckout and PayCheckout later compare with the posted
// token.
Result<CheckoutPage> LocalPaymentProvider::ShowCheckout(const std::string& id) {
  return ShowWithNewFormToken(
      database_, [&] { return ReadSession(database_, id, clock_.Now()); }, "checkout");
}

Result<CheckoutPage> LocalPaymentProvider::CancelCheckout(const std::string& id,
                                                          const std::string& form_token) {
  // Each attempt rereads the session, so a retry sees whatever state another request left.
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(SessionRead read, ReadSession(database_, id, clock_.Now()));
    // A gone session is answered as gone whatever token was posted.
    if (read.page.state == State::kGone) return read.page;
    // A token that differs from the session's means the form came from an older view; the page is
    // marked kStale and nothing is written.
    if (form_token != read.page.form_token) {
      read.page.state = State::kStale;
      return read.page;
    }
    // Paid, cancelled and refused sessions are shown as they are; cancelling does not undo them.
    if (read.page.state != State::kOpen) return read.page;
    // Conditioned on the version just read, so a payment committed in between makes this fail
    // instead of cancelling a paid session.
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
  // Each attempt reads, decides, builds its writes and commits; a commit lost to a concurrent
  // change is rebuilt from fresh reads on the next pass.
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    // One timestamp per attempt serves the expiry, the card's date check, startedAt and the first
    // renewal, so they agree.
    const Timestamp now = clock_.Now();
    LV_ASSIGN_OR_RETURN(SessionRead read, ReadSession(database_, id, now));
    CheckoutPage& page = read.page;
    if (page.state == State::kGone) return page;
    if (form_token != page.form_token) {
      page.state = State::kStale;
      return page;
    }
    if (page.state != State::kOpen) return page;
    // A nullopt answer means a record changed before the ticket commit, and the loop tries again.
    if (page.ticket) {
      LV_ASSIGN_OR_RETURN(std::optional<CheckoutPage> answered,
                          PayTicketOnce(database_, std::move(read), card_form, now));
      if (answered) return *std::move(answered);
      continue;
    }
    LV_ASSIGN_OR_RETURN(Purchase purchase, ReadPurchase(database_, read.session, page.tier));
    // Checked before the card, so a payer who already holds the tier sees the refusal even with a
    // bad card.
    if (std::optional<Refusal> refusal = RefusalOf(purchase, page)) {
      // Another window paid first: this one charges nothing and says why.
      page.message = refusal->message;
      // The session is marked refused in the same commit as the version checks, so the refusal is
      // recorded only if the records behind it are unchanged.
      refusal->conditions.push_back(
          UpdateIfVersion(read.session.path, Map{{"status", "refused"}, {"message", page.message}},
                          read.session.version));
      Result<docs::CommitResult> refused = database_.Commit(std::move(refusal->conditions));
      if (refused.ok()) {
        page.state = State::kRefused;
        return page;
      }
      if (!Retryable(refused.status())) return refused.status();
      continue;
    }
    // A declined card returns the page with nothing written and the session still open; the typed
    // form comes back without its cvc.
    Result<Card> card = CheckCard(card_form, DateOf(now));
    if (!card.ok()) {
      page.message = card.status().message();
      page.typed = card_form;
      page.typed.cvc.clear();
      return page;
    }

    LV_ASSIGN_OR_RETURN(ResourcePath customer_path, RecordPath(kCustomers, purchase.fan));
    LV_ASSIGN_OR_RETURN(docs::DocumentRead customer, database_.Get(customer_path));
    std::string customer_id = TextOf(customer, "customerId");
    // An existing customer id is reused, so repeated payments by one fan share a customer;
    // otherwise a new cus_ id is drawn.
    if (customer_id.empty()) customer_id = NewSecretId("cus_");
    // Drawn anew on each attempt, so a retried commit never reuses the ledger id of a lost one.
    const std::string payment_id = NewSecretId("py_");
    const docs::DocumentRead& subscription = purchase.subscription();
    const std::string tier(TierName(page.tier));
    LV_ASSIGN_OR_RETURN(ResourcePath ledger_path, RecordPath(kLedger, payment_id));

    std::vector<docs::Write> writes;
    // The session is marked paid only if it is still at the version read, which stops two windows
    // paying the same session twice.
    writes.push_back(UpdateIfVersion(read.session.path,
                                     Map{{"status", "paid"}, {"paymentId", payment_id}},
                                     read.session.version));
    Map entry_fields{{"paymentId", payment_id},
                     {"kind", "checkout"},
                     {"fanUid", purchase.fan},
                     {"tier", tier},
                     {"amountCents", PriceCents(page.tier)},
                     {"currency", std::string(kCurrency)},
                     {"artistShareTenthCents", ArtistShareTenthCents(page.tier)},
                     {"subscriptionId", subscription.path.id()},
                     {"sessionId", id}};
    Map subscription_fields{{"fanUid", purchase.fan},
                            {"tier", tier},
                            {"amountCents", PriceCents(page.tier)},
                            {"currency", std::string(kCurrency)},
                            {"status", "active"},
                            {"startedAt", now},
                            {"renewalsCharged", 0},
                            {"nextRenewalAt", AddMonths(now, 1)},
                            {"customerId", customer_id}};
    // Only support payments name an artist; Gold ledger entries and subscriptions carry no
    // artistUid, so the dashboard's artistUid queries never see them.
    if (purchase.support) {
      entry_fields.emplace("artistUid", purchase.support->artist);
      subscription_fields.emplace("artistUid", purchase.support->artist);
    }
    // Conditioned on version 0 because the payment id was just drawn and has never been read.
    docs::Write entry = SetIfVersion(ledger_path, std::move(entry_fields), 0);
    StampCommitTime(entry, "createdAt");
    writes.push_back(std::move(entry));
    writes.push_back(
        SetIfVersion(subscription.path, std::move(subscription_fields), subscription.version));
    // The customer record keeps only the card's last four digits, expiry and name, never the full
    // number or the cvc.
    writes.push_back(SetIfVersion(customer_path,
                                  Map{{"uid", purchase.fan},
                                      {"customerId", customer_id},
                                      {"card", Map{{"last4", card->last4},
                                                   {"expMonth", card->exp_month},
                                                   {"expYear", card->exp_year},
                                                   {"name", card->name}}}},
                                  customer.version));
    LV_ASSIGN_OR_RETURN(std::vector<docs::Write> granted,
                        GrantWrites(purchase, page.tier, customer_id, now));
    for (docs::Write& write : granted) writes.push_back(std::move(write));
    // Session, ledger, subscription, customer, grants and any notice commit together, so the
    // payment exists entirely or not at all.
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
