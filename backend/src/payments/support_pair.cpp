/*
 * Reads the subscription and both support records of one fan and artist pair in a single GetAll,
 * and builds the writes that end that support. EndSupportWrites writes only to records the read
 * found, each conditioned on the version read, so a change made in between makes the commit fail
 * rather than be overwritten.
 */
#include "payments/support_pair.h"

#include "payments/payment_records.h"

namespace lyravine::payments {

bool SupportPair::subscription_active() const { return TextOf(subscription, "status") == "active"; }

std::optional<Tier> SupportPair::supported_tier() const {
  // Without a fan_of record no tier is granted; a missing or unrecognised tier text falls back to
  // kFan.
  if (!fan_of.document) return std::nullopt;
  return ParseTier(TextOf(fan_of, "tier")).value_or(Tier::kFan);
}

Result<SupportPair> ReadSupportPair(docs::Database& database, std::string_view fan,
                                    std::string_view artist) {
  LV_ASSIGN_OR_RETURN(ResourcePath subscription,
                      RecordPath(kSubscriptions, SubscriptionId(fan, artist)));
  LV_ASSIGN_OR_RETURN(ResourcePath fans, FansPath(artist, fan));
  LV_ASSIGN_OR_RETURN(ResourcePath fan_of, FanOfPath(fan, artist));
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                      database.GetAll({subscription, fans, fan_of}));
  // GetAll returns reads in the order asked: 0 is the subscription, 1 the fans record, 2 the
  // fan_of record.
  return SupportPair{std::string(fan), std::string(artist), std::move(reads[0]),
                     std::move(reads[1]), std::move(reads[2])};
}

std::vector<docs::Write> EndSupportWrites(const SupportPair& pair, Timestamp now,
                                          std::string_view reason) {
  std::vector<docs::Write> writes;
  // A subscription that is already ended, or absent, is left untouched, so ending twice keeps the
  // first endedAt and endReason.
  if (pair.subscription_active()) {
    writes.push_back(UpdateIfVersion(
        pair.subscription.path,
        Map{{"status", "ended"}, {"endedAt", now}, {"endReason", std::string(reason)}},
        pair.subscription.version));
  }
  if (pair.fans.document) writes.push_back(DeleteIfVersion(pair.fans.path, pair.fans.version));
  if (pair.fan_of.document) {
    writes.push_back(DeleteIfVersion(pair.fan_of.path, pair.fan_of.version));
  }
  return writes;
}

}  // namespace lyravine::payments
