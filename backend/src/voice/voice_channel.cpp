#include "voice/voice_channel.h"

#include <chrono>

#include "core/limits.h"
#include "voice/audio_frames.h"
#include "voice/voice_messages.h"

namespace lyravine::voice {
namespace {

// The close reason of a channel that no longer stands.
const char* EndReason(ChannelStanding standing) {
  switch (standing) {
    case ChannelStanding::kPartyOver:
      return "voice/party-over";
    case ChannelStanding::kVoiceClosed:
      return "voice/voice-closed";
    case ChannelStanding::kTokenExpired:
      return "voice/token-expired";
    case ChannelStanding::kOpen:
      break;
  }
  return "";
}

}  // namespace

VoiceChannel::VoiceChannel(boost::asio::io_context& io_context,
                           std::shared_ptr<PartyVoiceState> state, Clock& clock,
                           std::function<void()> on_empty)
    : state_(std::move(state)),
      clock_(clock),
      on_empty_(std::move(on_empty)),
      level_timer_(io_context) {}

void VoiceChannel::Add(VoiceSession& session) {
  const auto found = members_.find(session.uid());
  if (found != members_.end()) {
    VoiceSession* replaced = found->second;
    found->second = &session;
    replaced->Close(VoiceSession::CloseCode::normal, "voice/replaced");
  } else {
    members_.emplace(session.uid(), &session);
  }
  if (!timer_running_) ScheduleLevels();
}

void VoiceChannel::Remove(VoiceSession& session) {
  const auto found = members_.find(session.uid());
  if (found == members_.end() || found->second != &session) return;
  members_.erase(found);
  levels_.erase(session.uid());
  if (!members_.empty()) return;
  level_timer_.cancel();
  if (on_empty_) std::exchange(on_empty_, nullptr)();
}

void VoiceChannel::Forward(VoiceSession& sender, std::string_view pcm) {
  if (!state_->MaySpeak(sender.uid(), clock_.Now())) return;
  int& level = levels_[sender.uid()];
  level = std::max(level, AudioLevel(pcm));
  // One buffer for every listener; each queue holds a reference until its write is done.
  auto frame = std::make_shared<const std::string>(
      EncodeSpeakerFrame(sender.uid(), sender.NextSequence(), pcm));
  for (const auto& [uid, member] : members_) {
    if (member != &sender) member->SendDroppable(frame, /*binary=*/true);
  }
}

void VoiceChannel::Recheck() {
  const ChannelStanding standing = state_->Standing(clock_.Now());
  if (standing != ChannelStanding::kOpen) {
    return CloseAll(VoiceSession::CloseCode::normal, EndReason(standing));
  }
  std::vector<VoiceSession*> refused;
  for (const auto& [uid, member] : members_) {
    if (!state_->Admits(uid)) refused.push_back(member);
  }
  for (VoiceSession* member : refused) {
    member->Close(VoiceSession::CloseCode::policy_error, "voice/not-admitted");
  }
}

void VoiceChannel::CloseAll(VoiceSession::CloseCode code, const std::string& reason) {
  // Closing removes each member, and the last one may end the channel: keep it alive here.
  const std::shared_ptr<VoiceChannel> self = shared_from_this();
  std::vector<VoiceSession*> members;
  for (const auto& [uid, member] : members_) members.push_back(member);
  for (VoiceSession* member : members) member->Close(code, reason);
}

void VoiceChannel::ScheduleLevels() {
  timer_running_ = true;
  level_timer_.expires_after(std::chrono::milliseconds(limits::kVoiceLevelIntervalMillis));
  level_timer_.async_wait([weak = weak_from_this()](boost::system::error_code error) {
    const std::shared_ptr<VoiceChannel> self = weak.lock();
    if (!self) return;
    self->timer_running_ = false;
    if (error || self->members_.empty()) return;
    self->ReportLevels();
  });
}

void VoiceChannel::ReportLevels() {
  // The token's expiry is a matter of time alone, so the report's tick also watches for it.
  const ChannelStanding standing = state_->Standing(clock_.Now());
  if (standing == ChannelStanding::kTokenExpired) {
    return CloseAll(VoiceSession::CloseCode::normal, EndReason(standing));
  }
  ScheduleLevels();
  // One report with no speakers follows the last one that named some, so indicators go dark.
  if (levels_.empty() && !reported_speakers_) return;
  std::vector<std::pair<std::string, int>> levels(levels_.begin(), levels_.end());
  levels_.clear();
  reported_speakers_ = !levels.empty();
  auto report = std::make_shared<const std::string>(VolumeMessage(levels));
  for (const auto& [uid, member] : members_) member->SendDroppable(report, /*binary=*/false);
}

}  // namespace lyravine::voice
