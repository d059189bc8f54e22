// Access rules of the accounts area: the user record, the follow and support relations,
// notifications, broadcasts, the records account deletion empties, affiliate codes and the
// access codes of the protected document view.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// The notification kinds clients send: follows (1), playlist additions (2) and booking
// requests (6). The service files saved songs (0), new fans (3) and tickets (5) itself, in the
// commit that causes them; no one sends concert attendance (4).
constexpr std::string_view kClientNotificationTags = "126";

// True when the field is missing or holds exactly `text`.
bool AbsentOrText(const Value* value, std::string_view text) {
  return value == nullptr || IsText(value, text);
}

// True when the value is the whole number `number`; clients may send it as a double.
bool IsWholeNumber(const Value* value, int64_t number) {
  if (value == nullptr) return false;
  if (value->is_integer()) return value->integer() == number;
  return value->is_double() && value->as_double() == static_cast<double>(number);
}

// The user-record fields that the service keeps: payment state (Gold is paid for, so only the
// payment service grants it), the library anchor, and what the featured-artist and matching
// jobs write. A client never adds, changes or removes them.
bool KeepsServiceFields(const RuleInput& in) {
  return in.NoneChanged({"isStripeOnboarded", "stripeAccountId", "stripeCustomerId", "isGoldMember",
                         "libraryID", "isHottestArtist", "genres", "photoURL", "displayName"});
}

// True when `text` is `email` with any letters in either case; accounts keep addresses in lower
// case, registration stores them as typed.
bool IsSameEmail(std::string_view text, std::string_view email) {
  return text.size() == email.size() &&
         std::equal(text.begin(), text.end(), email.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The record's `email` is the account's address as registration gave it: a producer who gets a
// beat request writes back to it, so nobody may put someone else's address there.
bool KeepsAccountEmail(const RuleInput& in) {
  if (!in.changed.contains("email")) return true;
  const Value* email = in.AfterField("email");
  return email == nullptr || (email->is_string() && IsSameEmail(email->string(), in.caller.email));
}

enum class FieldType { kText, kTextOrNull, kBoolean, kNumber, kTimestamp, kTextList, kPins };

// A profile shows at most three pinned songs, each once.
constexpr std::size_t kMaxPinnedSongs = 3;

bool IsPinList(const Value* value) {
  if (!IsListOfText(value, kMaxPinnedSongs)) return false;
  const Array& pins = value->array();
  for (std::size_t i = 0; i < pins.size(); ++i) {
    for (std::size_t j = i + 1; j < pins.size(); ++j) {
      if (pins[i] == pins[j]) return false;
    }
  }
  return true;
}

// The profile fields other people's views read, with the type those views expect: a record that
// broke them would break every page that shows the person.
constexpr std::pair<std::string_view, FieldType> kUserFieldTypes[] = {
    {"uid", FieldType::kText},
    {"email", FieldType::kText},
    {"name", FieldType::kText},
    {"name_lower", FieldType::kText},
    {"username", FieldType::kText},
    {"username_lower", FieldType::kText},
    {"isArtist", FieldType::kBoolean},
    {"artistName", FieldType::kText},
    {"artistName_lower", FieldType::kText},
    {"genre", FieldType::kText},
    {"profileImageURL", FieldType::kText},
    {"pushEnabled", FieldType::kBoolean},
    {"allowsBookingRequests", FieldType::kBoolean},
    {"createdAt", FieldType::kTimestamp},
    {"affiliateCode", FieldType::kTextOrNull},
    {"pinnedSongs", FieldType::kPins},
    {"likedPlaylists", FieldType::kTextList},
    {"instagramName", FieldType::kText},
    {"tiktokName", FieldType::kText},
    {"youtubeLink", FieldType::kText},
    {"website", FieldType::kText},
    {"payPalLink", FieldType::kText},
    {"isVisibleInSearch", FieldType::kBoolean},
    {"tag0", FieldType::kNumber},
    {"tag1", FieldType::kNumber},
    {"tag2", FieldType::kNumber},
    {"tag3", FieldType::kNumber},
    {"tag4", FieldType::kNumber},
    {"tag5", FieldType::kNumber},
    {"tag6", FieldType::kNumber},
};

bool HasType(const Value* value, FieldType type) {
  switch (type) {
    case FieldType::kText:
      return IsTextValue(value);
    case FieldType::kTextOrNull:
      return IsTextValue(value) || (value != nullptr && value->is_null());
    case FieldType::kBoolean:
      return IsBoolean(value);
    case FieldType::kNumber:
      return value != nullptr && value->is_number();
    case FieldType::kTimestamp:
      return IsTimestamp(value);
    case FieldType::kTextList:
      return IsListOfText(value);
    case FieldType::kPins:
      return IsPinList(value);
  }
  return false;
}

// Every typed field the write sets has its type; removing one is left to the owner.
bool UserFieldTypesFit(const RuleInput& in) {
  for (const auto& [field, type] : kUserFieldTypes) {
    const Value* value = in.AfterField(field);
    if (in.changed.contains(field) && value != nullptr && !HasType(value, type)) return false;
  }
  return true;
}

// Registration writes the record whole, later views merge into it; the `uid` field always names
// the record's own user.
bool WritesOwnUserRecord(const RuleInput& in) {
  return in.CallerIs("uid") && KeepsServiceFields(in) && KeepsAccountEmail(in) &&
         UserFieldTypesFit(in) && AbsentOrText(in.AfterField("uid"), in.param("uid"));
}

// What registration alone decides stays as registration left it.
bool UpdatesOwnUserRecord(const RuleInput& in) {
  return WritesOwnUserRecord(in) && in.NoneChanged({"createdAt", "affiliateCode"});
}

// A follow document holds the other user's id and the client's time (profile page) or only the
// server's time (live party).
bool IsFollowRecord(const RuleInput& in, std::string_view other) {
  return in.OnlyChanged({"uid", "followed_at", "createdAt"}) &&
         AbsentOrText(in.AfterField("uid"), other);
}

// Following is the follower's own act; either user of a pair may undo it (unfollow, and
// account deletion of either side).
bool WritesFollowing(const RuleInput& in) {
  return in.CallerIs("followerId") && IsFollowRecord(in, in.param("followedId"));
}

bool WritesFollower(const RuleInput& in) {
  return in.CallerIs("followerId") && IsFollowRecord(in, in.param("followerId"));
}

bool EitherSideOfFollow(const RuleInput& in) {
  return in.CallerIs("followerId") || in.CallerIs("followedId");
}

bool EitherSideOfSupport(const RuleInput& in) {
  return in.CallerIs("fanId") || in.CallerIs("artistId");
}

// The self support record an artist's registration writes: the artist's own id on both sides
// and only the two fields registration sets, so never a `tier` (the service alone grants one).
bool WritesSelfSupportRecord(const RuleInput& in) {
  return in.CallerIs("fanId") && in.param("fanId") == in.param("artistId") &&
         in.OnlyChanged({"artistID", "became_fan_at"}) &&
         AbsentOrText(in.AfterField("artistID"), in.uid());
}

bool IsClientNotificationTag(std::string_view tag) {
  return tag.size() == 1 && kClientNotificationTags.find(tag[0]) != std::string_view::npos;
}

// Any signed-in sender creates the empty group document of a tag clients send; two senders
// racing both write the same empty document.
bool WritesEmptyNotificationGroup(const RuleInput& in) {
  return in.signed_in() && IsClientNotificationTag(in.param("tag")) && in.after != nullptr &&
         in.after->fields.empty();
}

// A notification names its sender truthfully, carries its own id and the tag of the place it
// is filed under, and starts unseen.
bool SendsNotification(const RuleInput& in) {
  const std::string& tag = in.param("tag");
  return IsClientNotificationTag(tag) && in.param("kind") == tag &&
         FieldIsCaller(in, "senderUID") && IsText(in.Field("id"), in.param("notificationId")) &&
         IsWholeNumber(in.Field("tag"), tag[0] - '0') && !IsTrue(in.Field("hasSeen")) &&
         IsTimestampOrAbsent(in.Field("date")) && IsTextOrAbsent(in.Field("songID")) &&
         IsTextOrAbsent(in.Field("artistID")) && IsBooleanOrAbsent(in.Field("hasSeen")) &&
         in.OnlyChanged({"id", "senderUID", "date", "tag", "songID", "artistID", "hasSeen"});
}

constexpr std::string_view kReactionTypes[] = {"flames", "hearts", "thumbs", "party"};

bool IsSupporterEitherSide(Lookup& lookup, std::string_view artist, std::string_view fan) {
  if (IsSupporter(lookup, artist, fan)) return true;
  const std::string fan_of = "users/" + std::string(fan) + "/fan_of/" + std::string(artist);
  return lookup.Get(std::string_view(fan_of)) != nullptr;
}

// Broadcasts are for the author and the people who support the author; the broadcasts view
// finds authors through the reader's `fan_of` records.
bool ReadsBroadcasts(const RuleInput& in) {
  return in.CallerIs("uid") ||
         (in.signed_in() && IsSupporterEitherSide(in.lookup, in.param("uid"), in.uid()));
}

bool IsEmptyListOrAbsent(const Value* value) {
  return value == nullptr || (value->is_array() && value->array().empty());
}

// A new broadcast by its author: its own id, the author's uid, a text and no reactions yet.
bool PostsBroadcast(const RuleInput& in) {
  if (!in.CallerIs("uid")) return false;
  for (std::string_view type : kReactionTypes) {
    if (!IsEmptyListOrAbsent(in.Field(type))) return false;
  }
  const Value* text = in.Field("broadcastText");
  return IsText(in.Field("broadcastID"), in.param("broadcastId")) &&
         IsText(in.Field("uid"), in.param("uid")) && text != nullptr && text->is_string() &&
         in.OnlyChanged({"broadcastID", "broadcastText", "date_added", "uid", "flames", "hearts",
                         "thumbs", "party"});
}

// A reader adds, moves or removes their own reaction and nothing else; they hold at most one.
bool ReactsToBroadcast(const RuleInput& in) {
  if (!ReadsBroadcasts(in) || !in.OnlyChanged({"flames", "hearts", "thumbs", "party"})) {
    return false;
  }
  const Value self(std::string(in.uid()));
  int held = 0;
  for (std::string_view type : kReactionTypes) {
    if (!ArrayTogglesOnly(in, type, self)) return false;
    if (ListHolds(in.AfterField(type), in.uid())) ++held;
  }
  return held <= 1;
}

// Using an access code spends it once: `used` turns true and the two times are stamped.
bool SpendsAccessCode(const RuleInput& in) {
  return !IsTrue(in.BeforeField("used")) && IsTrue(in.AfterField("used")) &&
         IsTimestamp(in.AfterField("expiresAt")) && IsTimestamp(in.AfterField("accessedAt")) &&
         in.OnlyChanged({"used", "expiresAt", "accessedAt"});
}

}  // namespace

void AddAccountRules(RuleTable& table) {
  // User record: public profile read by everyone (search, profiles, stage cards); its user
  // writes and deletes it, except the fields the service keeps.
  // Its e-mail address is for its user alone.
  table.Add({.pattern = "users/{uid}",
             .read = Anyone(),
             .list = Anyone(),
             .create = WritesOwnUserRecord,
             .update = UpdatesOwnUserRecord,
             .remove = CallerIs("uid"),
             .private_fields = {.names = {"email"}, .visible_to = CallerIs("uid")}});
  // Follow pair: public (counts, connection lists); written by the follower, undone by either.
  table.Add({.pattern = "users/{followerId}/following/{followedId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = WritesFollowing,
             .update = WritesFollowing,
             .remove = EitherSideOfFollow});
  table.Add({.pattern = "users/{followedId}/followers/{followerId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = WritesFollower,
             .update = WritesFollower,
             .remove = EitherSideOfFollow});
  // Support pair: public (counts, lists, hub guard); the service writes it, either side deletes
  // it when an account goes.
  table.Add({.pattern = "users/{artistId}/fans/{fanId}",
             .read = Anyone(),
             .list = Anyone(),
             .remove = EitherSideOfSupport});
  // Besides that, an artist writes their own self support record without a tier.
  table.Add({.pattern = "users/{fanId}/fan_of/{artistId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = WritesSelfSupportRecord,
             .update = WritesSelfSupportRecord,
             .remove = EitherSideOfSupport});
  // Records no view writes; their owner reads and deletes them when the account goes.
  table.Add({.pattern = "users/{uid}/downloads/{downloadId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .remove = CallerIs("uid")});
  table.Add({.pattern = "users/{uid}/user_has_listened_to/{songId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .remove = CallerIs("uid")});
  // Notification group of one tag: empty; created by the first sender, deleted by its owner.
  // A sender checks whether the group of a tag exists yet; the owner lists their groups.
  table.Add({.pattern = "users/{uid}/notifications/{tag}",
             .read = SignedIn(),
             .list = CallerIs("uid"),
             .create = WritesEmptyNotificationGroup,
             .update = WritesEmptyNotificationGroup,
             .remove = CallerIs("uid")});
  // Notification: read and deleted by its recipient; created by its sender; never changed.
  table.Add({.pattern = "users/{uid}/notifications/{tag}/{kind}/{notificationId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = SendsNotification,
             .remove = CallerIs("uid")});
  // Broadcast: read by the author and their supporters; posted and deleted by the author;
  // each reader changes only their own reaction.
  table.Add({.pattern = "users/{uid}/broadcasts/{broadcastId}",
             .read = ReadsBroadcasts,
             .list = ReadsBroadcasts,
             .create = PostsBroadcast,
             .update = ReactsToBroadcast,
             .remove = CallerIs("uid")});
  // Affiliate code: checked by id during registration, before an account exists; issued and
  // counted elsewhere. No listing: it would reveal every code.
  table.Add({.pattern = "affiliateCodes/{code}", .read = Anyone()});
  // Access code of the protected document: checked by id by anyone, spent once by its user;
  // issued by the operator. No listing either.
  table.Add({.pattern = "passwords/{code}", .read = Anyone(), .update = SpendsAccessCode});
}

}  // namespace lyravine::rules
