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

// Accounts: uid length, password and e-mail sizes, token lifetimes, the sign-in lockout.
inline constexpr std::size_t kAccountUidLength = 28;
inline constexpr std::size_t kMinPasswordLength = 6;
inline constexpr std::size_t kMaxPasswordBytes = 4096;
inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr int64_t kIdTokenSeconds = 3600;
inline constexpr int64_t kRecentLoginSeconds = 300;
inline constexpr int64_t kVerificationCodeSeconds = 24 * 3600;
inline constexpr std::size_t kRefreshTokenBytes = 32;  // 256 random bits
inline constexpr int kSignInFailuresBeforeLockout = 10;
inline constexpr int64_t kSignInFailureWindowSeconds = 15 * 60;
inline constexpr int64_t kSignInLockoutSeconds = 15 * 60;
// E-mails with recent failed sign-ins kept in memory; beyond this, stale ones are forgotten.
inline constexpr std::size_t kMaxTrackedSignInEmails = 100000;
// Threads that hash passwords, off the io threads.
inline constexpr std::size_t kPasswordHashThreads = 2;
// Upper bounds of the password-hash cost settings.
inline constexpr uint32_t kMaxPasswordHashMemoryMib = 4096;
inline constexpr uint32_t kMaxPasswordHashPasses = 100;

// Stored files: the longest object path, the largest chunk of a resumable upload (it must fit
// in one request body), the default upload size limit and how long an unfinished upload lives.
inline constexpr std::size_t kMaxObjectPathBytes = 1024;
inline constexpr std::size_t kMaxUploadChunkBytes = std::size_t{8} * 1024 * 1024;
inline constexpr uint32_t kDefaultMaxUploadMib = 200;
inline constexpr int64_t kUploadSessionSeconds = int64_t{24} * 60 * 60;

// Callable functions and triggers: the longest function name, and how much work may wait for
// the function and trigger threads before new work is refused.
inline constexpr std::size_t kMaxFunctionNameBytes = 128;
inline constexpr std::size_t kMaxQueuedFunctionCalls = 1024;
inline constexpr std::size_t kMaxQueuedTriggerCommits = 65536;
// Initials avatars: the side in pixels, its bounds and the default.
inline constexpr int kMinAvatarSize = 16;
inline constexpr int kMaxAvatarSize = 512;
inline constexpr int kDefaultAvatarSize = 128;
// The image check: pictures in one annotate request, as the hosted service allows.
inline constexpr std::size_t kMaxAnnotateImagesPerRequest = 16;

// Song interactions: the seconds a stream must reach to count, and how long a counted stream of
// a song keeps the same listener's next stream of it from counting.
inline constexpr int64_t kCountedStreamSeconds = 30;
inline constexpr int64_t kStreamRepeatWindowSeconds = 30 * 60;
// How often a function or trigger retries a commit that met a concurrent change of what it read.
inline constexpr int kMaxServiceCommitAttempts = 5;
// The preview of a song: its first seconds, all a listener without support hears.
inline constexpr int kPreviewSeconds = 20;

}  // namespace lyravine::limits
