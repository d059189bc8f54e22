// The text messages of the voice protocol (see PROTOCOL.md, "Voice relay"): what a client sends
// to sign in and join, and what the relay answers and reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/status.h"

namespace lyravine::voice {

struct VoiceClientMessage {
  enum class Type { kAuth, kJoin };
  Type type = Type::kAuth;
  std::optional<std::string> token;  // auth: the ID token (null signs out); join: the voice token
  std::string party_id;              // join
};

// {"type":"auth","token":"<ID token>"} or {"type":"join","partyId":"...","token":"..."};
// invalid-argument for anything else, a join whose partyId is empty, over 1,500 bytes or holds
// "/", or one without a text token.
Result<VoiceClientMessage> ParseVoiceMessage(std::string_view text);

// {"type":"joined","partyId":...,"uid":...,"voiceId":...,"sampleRate":16000}
std::string JoinedMessage(std::string_view party_id, std::string_view uid);

// {"type":"volume","speakers":[{"uid":...,"voiceId":...,"level":0..100}, ...]}
std::string VolumeMessage(const std::vector<std::pair<std::string, int>>& levels);

}  // namespace lyravine::voice
