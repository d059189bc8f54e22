// Where the local payment stand-in keeps its state: reserved collections (their ids start with
// "__", so no client can read or write them), plus the support records and the payment fields
// of the user record that the product reads.
//
// __checkoutSessions/{id}   fanUid, artistUid, tier, amountCents, currency, status ("open",
//                           "paid", "cancelled", "refused"), returnOrigin, formToken, createdAt,
//                           expiresAt, paymentId (paid), message (refused)
// __subscriptions/{fan|artist}  one per fan and artist: fanUid, artistUid, tier, amountCents,
//                           currency, status ("active", "ended"), startedAt, renewalsCharged,
//                           nextRenewalAt, customerId, endedAt, endReason
// __payments/{id}           the ledger: paymentId, kind ("checkout", "renewal"), fanUid,
//                           artistUid, tier, amountCents, currency, artistShareTenthCents,
//                           subscriptionId, createdAt
// __customers/{uid}         customerId, card {last4, expMonth, expYear, name}
// __payoutAccounts/{uid}    accountId, status ("pending", "onboarded", "closed"), createdAt,
//                           identity {name, address, iban} once onboarded
// __onboardingSessions/{id} uid, accountId, status ("open", "done"), formToken, expiresAt
// __dashboardLinks/{token}  uid, expiresAt
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/limits.h"
#include "core/status.h"
#include "docs/database.h"
#include "docs/write.h"

namespace lyravine::payments {

inline constexpr std::string_view kCheckoutSessions = "__checkoutSessions";
inline constexpr std::string_view kSubscriptions = "__subscriptions";
inline constexpr std::string_view kLedger = "__payments";
inline constexpr std::string_view kCustomers = "__customers";
inline constexpr std::string_view kPayoutAccounts = "__payoutAccounts";
inline constexpr std::string_view kOnboardingSessions = "__onboardingSessions";
inline constexpr std::string_view kDashboardLinks = "__dashboardLinks";

// How long a checkout or onboarding page stays usable, and a dashboard address.
inline constexpr int64_t kSessionLifetimeMicros = int64_t{30} * 60 * 1000000;
inline constexpr int64_t kDashboardLifetimeMicros = int64_t{10} * 60 * 1000000;

// `{collection}/{id}`; invalid-argument when `id` is not a valid document id.
Result<ResourcePath> RecordPath(std::string_view collection, std::string_view id);
Result<ResourcePath> UserPath(std::string_view uid);
// users/{artist}/fans/{fan} and users/{fan}/fan_of/{artist}.
Result<ResourcePath> FansPath(std::string_view artist, std::string_view fan);
Result<ResourcePath> FanOfPath(std::string_view fan, std::string_view artist);

// The one subscription of a fan to an artist. Account uids never hold "|", so the id is
// unambiguous.
std::string SubscriptionId(std::string_view fan, std::string_view artist);

// A new unguessable id: `prefix` and 32 random characters of [A-Za-z0-9] (over 190 bits).
std::string NewSecretId(std::string_view prefix);

// Field readers of a read document; the fallback when absent or of another type.
std::string TextOf(const docs::DocumentRead& read, std::string_view field);
int64_t IntegerOf(const docs::DocumentRead& read, std::string_view field);
std::optional<Timestamp> TimeOf(const docs::DocumentRead& read, std::string_view field);
const Map* MapOf(const docs::DocumentRead& read, std::string_view field);

// The name a page shows for a user: the artist name, else the name, else "a Lyravine user".
std::string DisplayName(const docs::DocumentRead& user);

// Writes conditioned on the version read (0: the document must still be absent).
docs::Write SetIfVersion(const ResourcePath& path, Map fields, int64_t version);
docs::Write UpdateIfVersion(const ResourcePath& path, const Map& changes, int64_t version);
docs::Write DeleteIfVersion(const ResourcePath& path, int64_t version);
docs::Write VerifyVersion(const ResourcePath& path, int64_t version);
// Sets `field` to the commit time.
void StampCommitTime(docs::Write& write, std::string_view field);

// Whether a commit conditioned on what was read may succeed when tried again: the record
// changed (aborted) or went (not-found) in between.
bool Retryable(const Status& status);

// The page of a form session as `read` finds it (a struct with the `session` read and its
// `page`); while the form is open, with a new form token stored on the session, so that a form
// left open in another window goes stale. Retried while the session keeps changing.
template <typename ReadSession>
auto ShowWithNewFormToken(docs::Database& database, ReadSession read, std::string_view what)
    -> Result<decltype(read()->page)> {
  using Page = decltype(read()->page);
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    auto current = read();
    if (!current.ok()) return current.status();
    Page& page = current->page;
    if (page.state != Page::State::kOpen) return page;
    page.form_token = NewSecretId("");
    Result<docs::CommitResult> committed = database.Commit({UpdateIfVersion(
        current->session.path, Map{{"formToken", page.form_token}}, current->session.version)});
    if (committed.ok()) return page;
    if (!Retryable(committed.status())) return committed.status();
  }
  return Status(Code::kAborted, "the " + std::string(what) + " kept changing; reload the page");
}

}  // namespace lyravine::payments
