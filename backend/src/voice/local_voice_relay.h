// The service's own voice relay: audio over WebSocket between the connections of each party's
// channel, on one thread of its own at normal priority, so that audio never waits behind the
// snapshots that the nicer listen threads deliver. One thread suffices: a frame costs a check
// of in-memory state and a write per listener, and the channels need no locks on it.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <mutex>
#include <thread>

#include "auth/caller.h"
#include "core/clock.h"
#include "docs/database.h"
#include "voice/party_voice_registry.h"
#include "voice/voice_channels.h"
#include "voice/voice_relay.h"
#include "voice/voice_session.h"

namespace lyravine::voice {

class LocalVoiceRelay final : public VoiceRelay {
 public:
  // Starts the relay's thread. `database`, `clock` and `resolve_caller` outlive the relay.
  LocalVoiceRelay(docs::Database& database, Clock& clock,
                  const auth::CallerResolver& resolve_caller);
  // Stops, if Stop was not called.
  ~LocalVoiceRelay() override;
  LocalVoiceRelay(const LocalVoiceRelay&) = delete;
  LocalVoiceRelay& operator=(const LocalVoiceRelay&) = delete;

  boost::asio::io_context& sessions() override { return io_context_; }
  void Serve(boost::asio::ip::tcp::socket socket, http::UpgradeRequest upgrade) override;
  void Stop() override;

 private:
  std::shared_ptr<PartyVoiceRegistry> registry_;
  // Declared before the io_context, which destroys the sessions that still refer to these.
  VoiceChannels channels_;
  VoiceSessionContext session_context_;
  boost::asio::io_context io_context_{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::once_flag stopped_;
  std::thread thread_;
};

}  // namespace lyravine::voice
