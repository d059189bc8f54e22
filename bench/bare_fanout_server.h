// The baseline of the voice benchmarks: a bare WebSocket server on 127.0.0.1 that writes every
// binary message it receives, unchanged, to every other connection. No sign-in, no checks, no
// bounded queues: what relaying audio costs with nothing of the relay's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace lyravine::bench {

class BareFanoutServer {
 public:
  // Listens on a free port of 127.0.0.1 and serves on one thread of its own.
  BareFanoutServer();
  ~BareFanoutServer();
  BareFanoutServer(const BareFanoutServer&) = delete;
  BareFanoutServer& operator=(const BareFanoutServer&) = delete;

  uint16_t port() const;
  // The processor time its thread has used so far.
  std::chrono::duration<double> CpuTime() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lyravine::bench
