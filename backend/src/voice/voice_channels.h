// Every open voice channel of the relay, by party id, on the relay's thread: joins a session to
// its party's channel after checking the party's state, and passes on what commits changed.
#pragma once

#include <boost/asio/io_context.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/clock.h"
#include "core/status.h"
#include "voice/party_voice_registry.h"
#include "voice/voice_channel.h"

namespace lyravine::voice {

class VoiceChannels {
 public:
  // `io_context` and `clock` outlive the channels.
  VoiceChannels(boost::asio::io_context& io_context, std::shared_ptr<PartyVoiceRegistry> registry,
                Clock& clock);

  // Adds `session` (signed in) to the channel of `party_id` when the party's state lets its
  // uid in with the voice `token` (see PartyVoiceState::CheckJoin); the refusal otherwise, or
  // the error of reading the party's records (nothing is joined then).
  Result<std::shared_ptr<VoiceChannel>> Join(VoiceSession& session, const std::string& party_id,
                                             std::string_view token);
  // A commit changed what the registry knows of `party_id`.
  void OnPartyChanged(const std::string& party_id);
  // Closes every connection of every channel (the relay stops).
  void CloseAll();

 private:
  void Drop(const std::string& party_id);

  boost::asio::io_context& io_context_;
  std::shared_ptr<PartyVoiceRegistry> registry_;
  Clock& clock_;
  std::unordered_map<std::string, std::shared_ptr<VoiceChannel>> channels_;
};

}  // namespace lyravine::voice
