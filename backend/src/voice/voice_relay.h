// The party voice channel as the service offers it, behind one small interface: clients open
// /v1/voice and the relay behind it carries their audio. The service's own relay
// (LocalVoiceRelay) forwards the audio itself; a hosted voice provider could stand behind the
// same interface and answer the same connections.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "http/web_socket_route.h"

namespace lyravine::voice {

class VoiceRelay {
 public:
  virtual ~VoiceRelay() = default;

  // The io_context whose threads serve the relay's connections.
  virtual boost::asio::io_context& sessions() = 0;
  // Takes over one connection to /v1/voice that passed the service's Host and Origin checks;
  // `socket` runs on a strand of sessions(). The relay completes the handshake.
  virtual void Serve(boost::asio::ip::tcp::socket socket, http::UpgradeRequest upgrade) = 0;
  // Closes every connection and stops serving. Idempotent; no connection is served afterwards.
  virtual void Stop() = 0;
};

}  // namespace lyravine::voice
