/*
 * Maps party ids to open VoiceChannel objects. A party's first join loads its state from the
 * registry and creates the channel. The channel is dropped, along with the registry's copy, when
 * its last member leaves or when its first join is refused. OnPartyChanged and CloseAll act on the
 * same map.
 */
#include "voice/voice_channels.h"

#include <vector>

namespace lyravine::voice {

VoiceChannels::VoiceChannels(boost::asio::io_context& io_context,
                             std::shared_ptr<PartyVoiceRegistry> registry, Clock& clock)
    : io_context_(io_context), registry_(std::move(registry)), clock_(clock) {}

Result<std::shared_ptr<VoiceChannel>> VoiceChannels::Join(VoiceSession& session,
                                                          const std::string& party_id,
                                                          std::string_view token) {
  auto found = channels_.find(party_id);
  if (found == channels_.end()) {
    // The first connection of a party reads its records once; commits keep them current.
    LV_ASSIGN_OR_RETURN(std::shared_ptr<PartyVoiceState> state, registry_->Load(party_id));
    auto channel = std::make_shared<VoiceChannel>(io_context_, std::move(state), clock_,
                                                  [this, party_id] { Drop(party_id); });
    found = channels_.emplace(party_id, std::move(channel)).first;
  }
  std::shared_ptr<VoiceChannel> channel = found->second;
  if (Status admitted = channel->state().CheckJoin(session.uid(), token, clock_.Now());
      !admitted.ok()) {
    // A refused first connection leaves no channel behind.
    if (channel->empty()) Drop(party_id);
    return admitted;
  }
  channel->Add(session);
  return channel;
}

void VoiceChannels::OnPartyChanged(const std::string& party_id) {
  const auto found = channels_.find(party_id);
  if (found != channels_.end()) found->second->Recheck();
}

void VoiceChannels::CloseAll() {
  // Copy the channels first: closing a channel's last member runs Drop, which erases from
  // channels_ while it would otherwise be iterated.
  std::vector<std::shared_ptr<VoiceChannel>> channels;
  for (const auto& [party_id, channel] : channels_) channels.push_back(channel);
  for (const std::shared_ptr<VoiceChannel>& channel : channels) {
    channel->CloseAll(VoiceSession::CloseCode::going_away, "voice/shutting-down");
  }
}

void VoiceChannels::Drop(const std::string& party_id) {
  channels_.erase(party_id);
  registry_->Forget(party_id);
}

}  // namespace lyravine::voice
