/*
 * Reads and changes a user's Gold membership, which lives in two places: the subscriptions record
 * with the id "gold-" plus the uid, and the isGoldMember flag on the user record.
 * ReadGoldMembership reads both in one GetAll, and member() counts either an active subscription
 * or a true flag. GrantGoldWrite and EndGoldWrites only build writes for the caller to commit,
 * each conditioned on the version read, so a change in between fails that commit.
 */
#include "payments/gold_membership.h"

#include "payments/payment_records.h"

namespace lyravine::payments {
namespace {

constexpr std::string_view kGoldField = "isGoldMember";

bool GoldOnRecord(const docs::DocumentRead& user) {
  if (!user.document) return false;
  const auto found = user.document->fields.find(kGoldField);
  // Only the boolean true counts; a missing field or any other value reads as not Gold.
  return found != user.document->fields.end() && found->second == Value(true);
}

docs::Write MergeIntoUser(const docs::DocumentRead& user, Map fields) {
  docs::Write write = SetIfVersion(user.path, std::move(fields), user.version);
  // The merge touches only the given fields and keeps the user's others, while the version
  // condition still guards the whole record.
  write.merge = docs::Write::Merge::kAll;
  return write;
}

}  // namespace

std::string GoldSubscriptionId(std::string_view uid) { return "gold-" + std::string(uid); }

bool GoldMembership::subscription_active() const {
  return TextOf(subscription, "status") == "active";
}

bool GoldMembership::member() const { return subscription_active() || GoldOnRecord(user); }

Result<GoldMembership> ReadGoldMembership(docs::Database& database, std::string_view uid) {
  LV_ASSIGN_OR_RETURN(ResourcePath subscription,
                      RecordPath(kSubscriptions, GoldSubscriptionId(uid)));
  LV_ASSIGN_OR_RETURN(ResourcePath user, UserPath(uid));
  // GetAll answers in request order: reads[0] is the subscription and reads[1] the user.
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads, database.GetAll({subscription, user}));
  return GoldMembership{std::string(uid), std::move(reads[0]), std::move(reads[1])};
}

docs::Write GrantGoldWrite(const GoldMembership& membership, const std::string& customer_id) {
  return MergeIntoUser(membership.user,
                       Map{{std::string(kGoldField), true}, {"stripeCustomerId", customer_id}});
}

std::vector<docs::Write> EndGoldWrites(const GoldMembership& membership, Timestamp now,
                                       std::string_view reason) {
  std::vector<docs::Write> writes;
  // Only what is still on is turned off, so ending a membership that has already ended gives no
  // writes at all.
  if (membership.subscription_active()) {
    writes.push_back(UpdateIfVersion(
        membership.subscription.path,
        Map{{"status", "ended"}, {"endedAt", now}, {"endReason", std::string(reason)}},
        membership.subscription.version));
  }
  if (GoldOnRecord(membership.user)) {
    writes.push_back(MergeIntoUser(membership.user, Map{{std::string(kGoldField), false}}));
  }
  return writes;
}

}  // namespace lyravine::payments
