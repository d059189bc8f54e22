// The state of one fan and artist pair: the subscription and both support records, read from
// one snapshot, and the writes that end that support.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "docs/database.h"
#include "payments/tier.h"

namespace lyravine::payments {

struct SupportPair {
  std::string fan;
  std::string artist;
  docs::DocumentRead subscription;
  docs::DocumentRead fans;    // users/{artist}/fans/{fan}
  docs::DocumentRead fan_of;  // users/{fan}/fan_of/{artist}

  bool subscription_active() const;
  // The tier the support records grant now: none without a fan_of record; a record without
  // `tier` grants "fan".
  std::optional<Tier> supported_tier() const;
};

Result<SupportPair> ReadSupportPair(docs::Database& database, std::string_view fan,
                                    std::string_view artist);

// Ends the active subscription (status "ended", `endedAt`, `endReason`) and deletes whichever
// support records exist, each conditioned on the version read. Empty when nothing is left.
std::vector<docs::Write> EndSupportWrites(const SupportPair& pair, Timestamp now,
                                          std::string_view reason);

}  // namespace lyravine::payments
