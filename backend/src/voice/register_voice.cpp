/*
 * Builds a LocalVoiceRelay from the context's database, clock and caller resolver, routes
 * /v1/voice upgrades to it on its own sessions io_context, and stops it through a stop hook.
 */
#include "voice/register_voice.h"

#include <memory>

#include "voice/local_voice_relay.h"

namespace lyravine::voice {

Status RegisterVoice(http::FeatureContext& context) {
  std::shared_ptr<VoiceRelay> relay =
      std::make_shared<LocalVoiceRelay>(context.database, context.clock, context.resolve_caller);
  context.web_sockets.push_back(
      {.path = "/v1/voice",
       .sessions = &relay->sessions(),
       .open = [relay](boost::asio::ip::tcp::socket socket, http::UpgradeRequest upgrade) {
         relay->Serve(std::move(socket), std::move(upgrade));
       }});
  context.stop_hooks.emplace_back([relay] { relay->Stop(); });
  return Status::Ok();
}

}  // namespace lyravine::voice
