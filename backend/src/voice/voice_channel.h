// One party's voice channel on the relay's thread: its connections keyed by uid, the audio
// between them, and the speakers' levels reported five times a second.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "voice/party_voice_state.h"
#include "voice/voice_session.h"

namespace lyravine::voice {

class VoiceChannel : public std::enable_shared_from_this<VoiceChannel> {
 public:
  // `on_empty` runs when the last connection leaves. `io_context` and `clock` outlive the
  // channel.
  VoiceChannel(boost::asio::io_context& io_context, std::shared_ptr<PartyVoiceState> state,
               Clock& clock, std::function<void()> on_empty);

  const PartyVoiceState& state() const { return *state_; }
  bool empty() const { return members_.empty(); }

  // Adds `session` under its uid; a connection the uid had already is closed
  // ("voice/replaced"), so each person is in the channel once.
  void Add(VoiceSession& session);
  // Removes `session`, unless another connection of its uid replaced it.
  void Remove(VoiceSession& session);
  // Sends `pcm` of `sender` to every other connection when the party record and the sender's
  // participant record, as the last commit left them, let the sender speak; drops it otherwise.
  void Forward(VoiceSession& sender, std::string_view pcm);
  // After a commit changed the party: closes every connection when the channel no longer
  // stands, and each whose uid the party no longer admits.
  void Recheck();
  // Closes every connection with `reason`.
  void CloseAll(VoiceSession::CloseCode code, const std::string& reason);

 private:
  void ScheduleLevels();
  void ReportLevels();

  std::shared_ptr<PartyVoiceState> state_;
  Clock& clock_;
  std::function<void()> on_empty_;
  std::map<std::string, VoiceSession*, std::less<>> members_;
  // The loudest level of each speaker forwarded since the last report.
  std::map<std::string, int, std::less<>> levels_;
  bool reported_speakers_ = false;  // the last report named someone
  boost::asio::steady_timer level_timer_;
  bool timer_running_ = false;
};

}  // namespace lyravine::voice
