/*
 * Parses the client's JSON text frames into VoiceClientMessage and builds the relay's "joined" and
 * "volume" replies. Both replies carry the voiceId that VoiceUserId derives from each uid. Parsing
 * errors come back as invalid-argument Results rather than exceptions.
 */
#include "voice/voice_messages.h"

#include <nlohmann/json.hpp>

#include "core/limits.h"
#include "voice/audio_frames.h"
#include "voice/voice_id.h"

namespace lyravine::voice {
namespace {

using nlohmann::json;

// The id must be a string, non-empty, at most kMaxIdBytes long and free of "/": "a/b" is refused.
Result<std::string> PartyIdOf(const json& message) {
  const auto found = message.find("partyId");
  if (found == message.end() || !found->is_string()) {
    return InvalidArgument("partyId must be text");
  }
  const std::string& id = found->get_ref<const std::string&>();
  if (id.empty() || id.size() > limits::kMaxIdBytes || id.find('/') != std::string::npos) {
    return InvalidArgument("partyId must be a document id");
  }
  return id;
}

}  // namespace

Result<VoiceClientMessage> ParseVoiceMessage(std::string_view text) {
  // With exceptions disabled, malformed text yields a discarded value, which is not an object, so
  // it fails the next check.
  const json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return InvalidArgument("a message is a JSON object");
  const auto type = message.find("type");
  const auto token = message.find("token");
  VoiceClientMessage parsed;
  if (token != message.end() && token->is_string()) parsed.token = token->get<std::string>();
  // A missing or null token leaves `token` unset, which the header treats as signing out. Any
  // other non-string, such as 5, is refused.
  const bool token_is_null = token == message.end() || token->is_null();
  // Comparing with "auth" is false for a non-string type, so {"type":5} reaches the final error.
  if (type != message.end() && *type == "auth") {
    if (!parsed.token && !token_is_null) return InvalidArgument("auth: token must be text");
    return parsed;
  }
  if (type != message.end() && *type == "join") {
    parsed.type = VoiceClientMessage::Type::kJoin;
    // A join needs both a valid partyId and a text token. An auth keeps the default type kAuth.
    LV_ASSIGN_OR_RETURN(parsed.party_id, PartyIdOf(message));
    if (!parsed.token) return InvalidArgument("join: token must be text");
    return parsed;
  }
  return InvalidArgument("type must be \"auth\" or \"join\"");
}

std::string JoinedMessage(std::string_view party_id, std::string_view uid) {
  return json{{"type", "joined"},
              {"partyId", party_id},
              {"uid", uid},
              {"voiceId", VoiceUserId(uid)},
              {"sampleRate", kSampleRate}}
      .dump();
}

std::string VolumeMessage(const std::vector<std::pair<std::string, int>>& levels) {
  // Starting from an empty array means no speakers still gives "speakers":[], the report that
  // turns indicators dark.
  json speakers = json::array();
  for (const auto& [uid, level] : levels) {
    speakers.push_back({{"uid", uid}, {"voiceId", VoiceUserId(uid)}, {"level", level}});
  }
  return json{{"type", "volume"}, {"speakers", std::move(speakers)}}.dump();
}

}  // namespace lyravine::voice
