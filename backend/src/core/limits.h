// Every size and count limit of the service, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyravine::limits {

inline constexpr std::size_t kMaxIdBytes = 1500;
inline constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;  // encoded fields
inline constexpr int kMaxValueDepth = 20;                      // nested maps and arrays
inline constexpr std::size_t kMaxWritesPerCommit = 500;
inline constexpr std::size_t kMaxDisjunctionValues = 30;  // in, not-in, array-contains-any
inline constexpr std::size_t kMaxFieldPathBytes = 1500;
inline constexpr std::size_t kGeneratedIdLength = 20;
inline constexpr std::size_t kMaxRequestBodyBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxWebSocketMessageBytes = 1024 * 1024;
// JSON nesting allowed while parsing, above the value depth for the wrappers of requests.
inline constexpr int kMaxJsonDepth = 64;
// Snapshots waiting to be written to one WebSocket before the client counts as too slow.
inline constexpr std::size_t kMaxQueuedMessagesPerSession = 1024;
inline constexpr std::size_t kMaxListensPerSession = 1000;

}  // namespace lyravine::limits
