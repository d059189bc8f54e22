// Listening parties: the party record, its participants, reminders and waiting room, and the
// tickets and participation records under each user. The service admits guests, starts parties,
// mints the voice token and keeps the ticket and participant counters; clients write only the
// steps the party views take.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

const Document* AsPointer(const std::optional<Document>& document) {
  return document ? &*document : nullptr;
}

std::string PartyPath(const RuleInput& in) { return "listeningParties/" + in.param("partyId"); }

std::string ReminderPath(const RuleInput& in) {
  return PartyPath(in) + "/reminders/" + std::string(in.uid());
}

// The host side of a party is its artist and its co-hosts, decided from the party record alone.
bool IsHostSide(const Document* party, std::string_view uid) {
  if (party == nullptr || uid.empty()) return false;
  if (TextField(party, "artistID") == uid) return true;
  const Value* cohosts = FieldOf(party, "coHostIDs");
  if (cohosts == nullptr || !cohosts->is_array()) return false;
  return std::any_of(cohosts->array().begin(), cohosts->array().end(),
                     [&](const Value& id) { return id.is_string() && id.string() == uid; });
}

bool CallerIsHostSide(const RuleInput& in) {
  return in.signed_in() && IsHostSide(in.lookup.Get(PartyPath(in)), in.uid());
}

// An integer counter of a document; a missing field counts as 0, anything else not a counter.
std::optional<int64_t> Counter(const Document* document, std::string_view field) {
  const Value* value = FieldOf(document, field);
  if (value == nullptr) return 0;
  if (!value->is_integer()) return std::nullopt;
  return value->integer();
}

// True when the commit updates the party and moves its `waitingCount` by exactly `delta`.
bool WaitingCountMoves(const RuleInput& in, int64_t delta) {
  const docs::ChangedDocument* party = in.InCommit(PartyPath(in));
  if (party == nullptr || !party->before || !party->after) return false;
  std::optional<int64_t> before = Counter(AsPointer(party->before), "waitingCount");
  std::optional<int64_t> after = Counter(AsPointer(party->after), "waitingCount");
  return before && after && *after - *before == delta;
}

// The voice token is the service's; a client-made voice record carries none.
bool VoiceTokenEmpty(const Map& voice) {
  auto token = voice.find("token");
  return token == voice.end() || IsText(&token->second, "");
}

bool IsArtist(Lookup& lookup, std::string_view uid) {
  const Value* flag = FieldOf(lookup.Get("users/" + std::string(uid)), "isArtist");
  return IsBoolean(flag) && flag->boolean();
}

// A price in euros that a ticket checkout can charge and every view can show: a finite number,
// 0 for a free party.
bool IsPrice(const Value* price) {
  return price != nullptr && price->is_number() && std::isfinite(price->number()) &&
         price->number() >= 0;
}

// The audience sizes the creation form offers.
bool IsPeopleMax(const Value* people_max) {
  return people_max != nullptr && people_max->is_integer() &&
         (people_max->integer() == 100 || people_max->integer() == 500 ||
          people_max->integer() == 1000);
}

// The queue: at least one song id.
bool IsQueue(const Value* track_ids) {
  return IsListOfText(track_ids) && !track_ids->array().empty();
}

// A party is created by an artist for themselves, scheduled, without co-hosts, tickets,
// guests, reminders or a voice token: those come later from the service or the reminders.
bool CreatesParty(const RuleInput& in) {
  if (!in.signed_in() || !FieldIsCaller(in, "artistID")) return false;
  if (!in.OnlyChanged({"title",          "artistID",      "coHostIDs",    "status",
                       "partyDate",      "createdAt",     "trackIds",     "currentTrackIndex",
                       "trackStartedAt", "playbackState", "voiceEnabled", "voice",
                       "imageURL",       "promotionText", "freeForAll",   "peopleMax",
                       "price",          "purchaseCount", "genre",        "genre_lower"})) {
    return false;
  }
  const Value* cohosts = in.Field("coHostIDs");
  const Value* voice = in.Field("voice");
  return IsText(in.Field("status"), "scheduled") && IsTimestamp(in.Field("partyDate")) &&
         IsPrice(in.Field("price")) && IsPeopleMax(in.Field("peopleMax")) &&
         IsQueue(in.Field("trackIds")) &&
         (cohosts == nullptr || (cohosts->is_array() && cohosts->array().empty())) &&
         Counter(in.after, "purchaseCount") == 0 &&
         (voice == nullptr || (voice->is_map() && VoiceTokenEmpty(voice->map()))) &&
         IsArtist(in.lookup, in.uid());
}

// Status moves the clients make: the host side ends a party, the host alone cancels it.
// "live" is the service's answer to starting a party.
bool StatusMoveAllowed(const RuleInput& in) {
  if (!in.changed.contains("status")) return true;
  if (IsText(in.AfterField("status"), "ended")) return true;
  return IsText(in.AfterField("status"), "cancelled") &&
         TextField(in.before, "artistID") == in.uid();
}

bool PlaybackValuesValid(const RuleInput& in) {
  const Value* state = in.AfterField("playbackState");
  if (in.changed.contains("playbackState") &&
      !(IsText(state, "idle") || IsText(state, "playing") || IsText(state, "paused"))) {
    return false;
  }
  if (in.changed.contains("voiceEnabled") && !IsBoolean(in.AfterField("voiceEnabled"))) {
    return false;
  }
  // Every guest's player computes its position from these two.
  for (std::string_view field : {"trackStartedAt", "pausedAt"}) {
    const Value* time = in.AfterField(field);
    if (in.changed.contains(field) && time != nullptr && !time->is_null() && !IsTimestamp(time)) {
      return false;
    }
  }
  if (!IsBooleanOrAbsent(in.AfterField("isPaused"))) return false;
  if (!in.changed.contains("currentTrackIndex")) return true;
  const Value* index = in.AfterField("currentTrackIndex");
  const Value* tracks = in.AfterField("trackIds");
  return index != nullptr && index->is_integer() && index->integer() >= 0 && tracks != nullptr &&
         tracks->is_array() && index->integer() < static_cast<int64_t>(tracks->array().size());
}

// The host side drives playback, the voice switch and the end of the party.
bool HostSideUpdatesParty(const RuleInput& in) {
  return IsHostSide(in.before, in.uid()) &&
         in.OnlyChanged({"status", "playbackState", "pausedAt", "trackStartedAt",
                         "currentTrackIndex", "isPaused", "voiceEnabled"}) &&
         StatusMoveAllowed(in) && PlaybackValuesValid(in);
}

// Anyone moves `waitingCount` by one, together with their own reminder appearing or going.
bool ReminderMovesWaitingCount(const RuleInput& in) {
  if (!in.signed_in() || !in.OnlyChanged({"waitingCount"})) return false;
  const docs::ChangedDocument* reminder = in.InCommit(ReminderPath(in));
  if (reminder == nullptr) return false;
  if (!reminder->before && reminder->after) return StepsBy(in, "waitingCount", 1);
  if (reminder->before && !reminder->after) return StepsBy(in, "waitingCount", -1);
  return false;
}

bool UpdatesParty(const RuleInput& in) {
  return HostSideUpdatesParty(in) || ReminderMovesWaitingCount(in);
}

// The host side puts itself on stage when it first opens the voice channel.
bool CreatesOwnHostRecord(const RuleInput& in) {
  return in.CallerIs("uid") && CallerIsHostSide(in) &&
         in.OnlyChanged({"role", "canSpeak", "handRaised", "joinedAt"}) &&
         IsText(in.Field("role"), "artist") && IsBoolean(in.Field("canSpeak")) &&
         IsFalse(in.Field("handRaised")) && IsTimestamp(in.Field("joinedAt"));
}

// A participant raises or lowers a hand and mutes themselves; only the host side may unmute
// itself, guests wait to be let speak.
bool UpdatesOwnParticipant(const RuleInput& in) {
  if (!in.CallerIs("uid") || !in.OnlyChanged({"handRaised", "canSpeak"})) return false;
  if (in.changed.contains("handRaised") && !IsBoolean(in.AfterField("handRaised"))) return false;
  if (!in.changed.contains("canSpeak")) return true;
  return IsFalse(in.AfterField("canSpeak")) ||
         (IsBoolean(in.AfterField("canSpeak")) && CallerIsHostSide(in));
}

// The host side lets a fan speak (lowering the hand) or mutes them.
bool ModeratesFan(const RuleInput& in) {
  if (in.CallerIs("uid") || !IsText(in.BeforeField("role"), "fan")) return false;
  if (!in.OnlyChanged({"canSpeak", "handRaised"})) return false;
  if (in.changed.contains("canSpeak") && !IsBoolean(in.AfterField("canSpeak"))) return false;
  if (in.changed.contains("handRaised") && !IsFalse(in.AfterField("handRaised"))) return false;
  return CallerIsHostSide(in);
}

// A reminder is set by a guest of a scheduled party, with the waiting counter raised.
bool CreatesReminder(const RuleInput& in) {
  if (!in.CallerIs("uid") || !in.OnlyChanged({"createdAt"})) return false;
  const Document* party = in.lookup.Get(PartyPath(in));
  return IsTimestamp(in.Field("createdAt")) && party != nullptr &&
         IsText(FieldOf(party, "status"), "scheduled") &&
         TextField(party, "artistID") != in.uid() && WaitingCountMoves(in, 1);
}

bool RemovesReminder(const RuleInput& in) {
  return in.CallerIs("uid") && WaitingCountMoves(in, -1);
}

bool ReadsWaitingEntry(const RuleInput& in) { return in.CallerIs("uid") || CallerIsHostSide(in); }

}  // namespace

void AddPartyRules(RuleTable& table) {
  // Parties: every signed-in user lists and opens them; an artist creates their own; the host
  // side plays, ends or cancels; guests move only the waiting counter with their reminder.
  table.Add({.pattern = "listeningParties/{partyId}",
             .read = SignedIn(),
             .list = SignedIn(),
             .create = CreatesParty,
             .update = UpdatesParty});
  // Participants: everyone in the live view sees the stage; the service admits guests, the
  // host side adds itself, moderates fans and each person mutes or raises a hand.
  table.Add({.pattern = "listeningParties/{partyId}/participants/{uid}",
             .read = SignedIn(),
             .list = SignedIn(),
             .create = CreatesOwnHostRecord,
             .update = [](const RuleInput& in) {
               return UpdatesOwnParticipant(in) || ModeratesFan(in);
             }});
  // Reminders: each guest's own, read by them alone; the service sends the notices.
  table.Add({.pattern = "listeningParties/{partyId}/reminders/{uid}",
             .read = CallerIs("uid"),
             .create = CreatesReminder,
             .remove = RemovesReminder});
  // Waiting room: kept by the service alone; the person and the host side may look.
  table.Add({.pattern = "listeningParties/{partyId}/waitingParticipants/{uid}",
             .read = ReadsWaitingEntry,
             .list = CallerIsHostSide});
  // Tickets: written by the service after payment; the holder tests for and lists them.
  table.Add({.pattern = "users/{uid}/purchasedParties/{partyId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid")});
  // Participation: written by the service; the person lists them.
  table.Add({.pattern = "users/{uid}/participatedInParties/{partyId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid")});
}

}  // namespace lyravine::rules
