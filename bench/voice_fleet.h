// Many voice clients on one thread, for the voice benchmarks: they connect (and, against the
// relay, sign in and join a party), the first few speak 20 ms frames every 20 ms, and every
// other client times each frame from its sending to its arrival.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lyravine::bench {

class VoiceFleet {
 public:
  // Where the clients connect: the relay (which wants auth and join, and frames each speaker's
  // audio) or a bare WebSocket server that passes binary messages on unchanged.
  struct Target {
    uint16_t port = 0;
    std::string path;
    bool relay = false;
    std::string party_id;     // relay only
    std::string voice_token;  // relay only
  };

  // Opens one client per ID token (for a bare server, the tokens only count the clients) and
  // returns once every one is joined; throws std::runtime_error after a minute.
  VoiceFleet(const Target& target, const std::vector<std::string>& id_tokens);
  ~VoiceFleet();
  VoiceFleet(const VoiceFleet&) = delete;
  VoiceFleet& operator=(const VoiceFleet&) = delete;

  // The first `speakers` clients each send a 640-byte frame every 20 ms for `duration`; then
  // the fleet waits for the last deliveries. Every delivery's time from send to arrival, in ms.
  std::vector<double> Speak(int speakers, std::chrono::milliseconds duration);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lyravine::bench
