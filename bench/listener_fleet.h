// Many WebSocket clients, each listening to one document, driven by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lyravine::bench {

class ListenerFleet {
 public:
  // Opens `count` WebSocket connections to the server at 127.0.0.1:`port` (at most
  // `in_flight` handshakes at once) and has each listen to `document`. Returns once every
  // client received its first snapshot; throws when that takes longer than a minute.
  ListenerFleet(int port, int count, const std::string& document, int in_flight = 200);
  ~ListenerFleet();
  ListenerFleet(const ListenerFleet&) = delete;
  ListenerFleet& operator=(const ListenerFleet&) = delete;

  // Starts counting the clients that receive a snapshot of `version` or later. Call it before
  // the commit that makes `version`, so no arrival is missed.
  void Expect(int64_t version);
  // Waits until every client has the expected version; returns when the last one got it, in
  // wall-clock microseconds. Throws after ten seconds.
  int64_t Wait();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lyravine::bench
