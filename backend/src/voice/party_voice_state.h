// What the relay knows of one party, in memory: the party record's fields that decide the voice
// channel, the voice token the service minted for it, and who may speak. The store's commits keep
// it current (see PartyVoiceRegistry), so the relay decides every frame without a read. Safe to
// use from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "core/value.h"

namespace lyravine::voice {

// Why a party's channel carries no audio, or kOpen when it does.
// Lets the maps keyed by uid be searched with a string_view, without a copy per frame.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

enum class ChannelStanding {
  kOpen,
  kPartyOver,     // the party is gone, ended, cancelled or otherwise not live
  kVoiceClosed,   // `voiceEnabled` is not true
  kTokenExpired,  // the voice token's `expiresAt` has passed
};

class PartyVoiceState {
 public:
  // The records a state follows, and which one a path names.
  enum class Record { kParty, kVoiceToken, kParticipant };

  explicit PartyVoiceState(std::string party_id) : party_id_(std::move(party_id)) {}

  const std::string& party_id() const { return party_id_; }

  // Takes a record's state as of `version` (nullopt: absent) unless a later version of it was
  // taken already, so a read made before a commit never undoes what the commit said. `uid`
  // names the participant for kParticipant and is ignored otherwise.
  void Apply(Record record, std::string_view uid, const std::optional<Document>& document,
             int64_t version);

  // Whether `uid` may join with the voice `token` at `now`: not-found "voice/party-not-found"
  // without a party; failed-precondition "voice/party-not-live" when it is not live;
  // permission-denied "voice/invalid-token" when the token is not the party's or the service's
  // record of it names another; "voice/token-expired" once its `expiresAt` has passed;
  // failed-precondition "voice/voice-closed" while `voiceEnabled` is not true; permission-denied
  // "voice/not-admitted" for anyone but the host side and guests with a participant record.
  // The message is the close reason the relay sends.
  Status CheckJoin(std::string_view uid, std::string_view token, Timestamp now) const;

  ChannelStanding Standing(Timestamp now) const;
  // The host side (`artistID`, `coHostIDs`) and every uid with a participant record.
  bool Admits(std::string_view uid) const;
  // The channel is open and `uid`'s participant record says `canSpeak` true.
  bool MaySpeak(std::string_view uid, Timestamp now) const;

 private:
  // REQUIRES: mutex_ held.
  ChannelStanding StandingLocked(Timestamp now) const;
  bool AdmitsLocked(std::string_view uid) const;
  // True, recording `version`, when `version` is later than what `key` last took.
  bool Newer(const std::string& key, int64_t version);

  const std::string party_id_;
  mutable std::mutex mutex_;
  // Every field below is guarded by mutex_.
  bool party_exists_ = false;
  std::string status_;
  bool voice_enabled_ = false;
  std::string party_token_;  // the party's `voice.token`
  std::string artist_;
  std::vector<std::string> cohosts_;
  std::string granted_token_;  // the service's record `__partyVoice/{partyId}`
  std::optional<Timestamp> expires_at_;
  std::unordered_map<std::string, bool, TextHash, std::equal_to<>> can_speak_;  // by uid
  // The version each record was last taken at, absent ones included.
  std::unordered_map<std::string, int64_t> versions_;
};

}  // namespace lyravine::voice
