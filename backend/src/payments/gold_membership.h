// The Gold membership of one user: its subscription and the user record's `isGoldMember`, read
// from one snapshot, and the writes that grant or end it. Only the payment service writes
// `isGoldMember`; a completed Gold checkout sets it, a cancel, a renewal that cannot be charged
// or data deletion clears it, always in the same commit as the subscription's change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::payments {

// `gold-{uid}`: the one Gold subscription of a user. Artist subscriptions are `{fan}|{artist}`
// and always hold a "|", which these never do, so the two kinds cannot meet.
std::string GoldSubscriptionId(std::string_view uid);

struct GoldMembership {
  std::string uid;
  docs::DocumentRead subscription;  // __subscriptions/gold-{uid}
  docs::DocumentRead user;          // users/{uid}

  bool subscription_active() const;
  // Gold by the subscription or by the user record.
  bool member() const;
};

Result<GoldMembership> ReadGoldMembership(docs::Database& database, std::string_view uid);

// Merges `isGoldMember` true (and the customer id) into the user record, which may be absent or
// lack every other field; conditioned on the version read.
docs::Write GrantGoldWrite(const GoldMembership& membership, const std::string& customer_id);

// Ends the active subscription (status "ended", `endedAt`, `endReason`) and sets `isGoldMember`
// false where it is true, each conditioned on the version read. Empty when nothing is left.
std::vector<docs::Write> EndGoldWrites(const GoldMembership& membership, Timestamp now,
                                       std::string_view reason);

}  // namespace lyravine::payments
