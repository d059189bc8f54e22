// Every size and count limit of the service, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyravine::limits {

inline constexpr std::size_t kMaxIdBytes = 1500;
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{1024} * 1024;  // encoded fields
inline constexpr int kMaxValueDepth = 20;  // nested maps and arrays
inline constexpr std::size_t kMaxWritesPerCommit = 500;
inline constexpr std::size_t kMaxDisjunctionValues = 30;  // in, not-in, array-contains-any
inline constexpr std::size_t kMaxFieldPathBytes = 1500;
inline constexpr std::size_t kGeneratedIdLength = 20;
inline constexpr std::size_t kMaxRequestBodyBytes = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t kMaxWebSocketMessageBytes = std::size_t{1024} * 1024;
// JSON nesting allowed while parsing, above the value depth for the wrappers of requests.
inline constexpr int kMaxJsonDepth = 64;
// Snapshots waiting to be written to one WebSocket before the client counts as too slow.
inline constexpr std::size_t kMaxQueuedMessagesPerSession = 1024;
inline constexpr std::size_t kMaxListensPerSession = 1000;
inline constexpr std::size_t kMaxBatchGetPaths = 500;
// HTTP connections: the request line and headers together, and how long a connection may take
// to send its next request before it is closed.
inline constexpr std::size_t kMaxRequestHeaderBytes = std::size_t{16} * 1024;
inline constexpr int kHttpReadTimeoutSeconds = 60;
// After refusing an oversize body the server reads and discards what the client still sends,
// for at most this long, so that the client sees the answer instead of a reset connection.
inline constexpr int kDiscardBodySeconds = 5;
// A WebSocket that sends nothing, not even a pong to the server's pings, is closed after this.
inline constexpr int kWebSocketIdleSeconds = 60;
// At shutdown, how long the server waits for answers of finished commits to be written.
inline constexpr int kShutdownDrainSeconds = 5;

}  // namespace lyravine::limits
