/*
 * Keeps one party's voice-relevant records in memory and answers the relay's questions from them.
 * Apply is the only writer: it locks the mutex, accepts a record only if its version beats the
 * last one taken for that record's key, then rewrites the fields that record owns. CheckJoin,
 * Standing, Admits and MaySpeak lock the same mutex and read those fields. The *Locked helpers
 * assume the lock is already held, so the public methods can combine checks without locking twice.
 */
#include "voice/party_voice_state.h"

#include <algorithm>

#include "core/map_fields.h"

namespace lyravine::voice {
namespace {

// Only a stored boolean true counts; a missing field, or a non-boolean such as the string "true",
// gives false.
bool IsTrue(const Map& fields, std::string_view name) {
  const Value* value = FieldIn(fields, name);
  return value != nullptr && value->is_boolean() && value->boolean();
}

// Anything but an array gives an empty list, and non-string elements are skipped, so ["a", 3]
// yields {"a"}.
std::vector<std::string> TextsOf(const Map& fields, std::string_view name) {
  std::vector<std::string> texts;
  const Value* value = FieldIn(fields, name);
  if (value == nullptr || !value->is_array()) return texts;
  for (const Value& element : value->array()) {
    if (element.is_string()) texts.push_back(element.string());
  }
  return texts;
}

// The party and the token record each have one key per state, while each participant has its own,
// e.g. uid "fan" gives "participant/fan". Versions of different participants therefore never
// compete, and `uid` is ignored for the other two records.
std::string KeyOf(PartyVoiceState::Record record, std::string_view uid) {
  switch (record) {
    case PartyVoiceState::Record::kParty:
      return "party";
    case PartyVoiceState::Record::kVoiceToken:
      return "token";
    case PartyVoiceState::Record::kParticipant:
      break;
  }
  return "participant/" + std::string(uid);
}

}  // namespace

// The first version seen for a key is always taken, whatever its value. After that only a strictly
// higher one is taken: with 7 stored, 7 and 5 are refused and 9 is taken and stored.
bool PartyVoiceState::Newer(const std::string& key, int64_t version) {
  auto [at, added] = versions_.try_emplace(key, version);
  if (added) return true;
  if (version <= at->second) return false;
  at->second = version;
  return true;
}

void PartyVoiceState::Apply(Record record, std::string_view uid,
                            const std::optional<Document>& document, int64_t version) {
  std::lock_guard lock(mutex_);
  // The version gate runs before any field changes, so a stale record returns here untouched. An
  // absent record also stores its version, so an older read that still saw the record cannot bring
  // it back.
  if (!Newer(KeyOf(record, uid), version)) return;
  const Map empty;
  // An absent record reads as an empty map, so every field below falls back to "", false or empty.
  const Map& fields = document ? document->fields : empty;
  switch (record) {
    case Record::kParty: {
      // All party fields are replaced together: a field the new record lacks is cleared, not kept
      // from before.
      party_exists_ = document.has_value();
      status_ = TextIn(fields, "status");
      voice_enabled_ = IsTrue(fields, "voiceEnabled");
      const Value* voice = FieldIn(fields, "voice");
      // `voice` must be a map, or the party token becomes "".
      party_token_ = voice != nullptr && voice->is_map() ? TextIn(voice->map(), "token") : "";
      artist_ = TextIn(fields, "artistID");
      cohosts_ = TextsOf(fields, "coHostIDs");
      return;
    }
    case Record::kVoiceToken: {
      // The record counts only when it is whole and names this party.
      const Value* expires = FieldIn(fields, "expiresAt");
      // A record naming another party or lacking a timestamp `expiresAt` clears both token and
      // expiry, exactly as an absent record would.
      const bool whole =
          TextIn(fields, "partyId") == party_id_ && expires != nullptr && expires->is_timestamp();
      granted_token_ = whole ? TextIn(fields, "token") : "";
      expires_at_ = whole ? std::optional(expires->timestamp()) : std::nullopt;
      return;
    }
    case Record::kParticipant:
      if (document) {
        // The record's presence is what admits the uid; the stored bool only decides speaking, so
        // canSpeak false still admits.
        can_speak_[std::string(uid)] = IsTrue(fields, "canSpeak");
      } else {
        can_speak_.erase(std::string(uid));
      }
      return;
  }
}

Status PartyVoiceState::CheckJoin(std::string_view uid, std::string_view token,
                                  Timestamp now) const {
  std::lock_guard lock(mutex_);
  // The order of checks picks the reason the client sees: an ended party joined with a wrong token
  // gets "voice/party-not-live".
  if (!party_exists_) return NotFound("voice/party-not-found");
  if (status_ != "live") return FailedPrecondition("voice/party-not-live");
  // The token must equal both the party's `voice.token` and the granted record's token. An empty
  // token is refused even when both stored tokens are empty.
  if (token.empty() || token != party_token_ || token != granted_token_) {
    return Status(Code::kPermissionDenied, "voice/invalid-token");
  }
  // Expiry is exclusive: at `now == expiresAt` the token is already expired.
  if (!expires_at_ || now >= *expires_at_) {
    return Status(Code::kPermissionDenied, "voice/token-expired");
  }
  if (!voice_enabled_) return FailedPrecondition("voice/voice-closed");
  if (!AdmitsLocked(uid)) return Status(Code::kPermissionDenied, "voice/not-admitted");
  return Status::Ok();
}

ChannelStanding PartyVoiceState::Standing(Timestamp now) const {
  std::lock_guard lock(mutex_);
  return StandingLocked(now);
}

ChannelStanding PartyVoiceState::StandingLocked(Timestamp now) const {
  // Precedence matches CheckJoin: party over, then voice closed, then token.
  if (!party_exists_ || status_ != "live") return ChannelStanding::kPartyOver;
  if (!voice_enabled_) return ChannelStanding::kVoiceClosed;
  // A token the service withdrew or replaced ends the channel it opened, as its expiry does.
  if (party_token_.empty() || party_token_ != granted_token_ || !expires_at_ ||
      now >= *expires_at_) {
    return ChannelStanding::kTokenExpired;
  }
  return ChannelStanding::kOpen;
}

bool PartyVoiceState::Admits(std::string_view uid) const {
  std::lock_guard lock(mutex_);
  return AdmitsLocked(uid);
}

// An empty uid is never admitted. Host and co-hosts are admitted without any participant record,
// and guests by the record's presence alone.
bool PartyVoiceState::AdmitsLocked(std::string_view uid) const {
  if (uid.empty()) return false;
  if (uid == artist_ || std::find(cohosts_.begin(), cohosts_.end(), uid) != cohosts_.end()) {
    return true;
  }
  return can_speak_.contains(uid);
}

// Unlike Admits, this ignores the host side: a host without a participant record saying canSpeak
// true is silent. An unknown uid gives false.
bool PartyVoiceState::MaySpeak(std::string_view uid, Timestamp now) const {
  std::lock_guard lock(mutex_);
  if (StandingLocked(now) != ChannelStanding::kOpen) return false;
  const auto found = can_speak_.find(uid);
  return found != can_speak_.end() && found->second;
}

}  // namespace lyravine::voice
