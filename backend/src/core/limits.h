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
// Listens of all connections together; each distinct target is kept current after every
// commit that touches its collection, so their number bounds the listener upkeep.
inline constexpr std::size_t kMaxListensPerServer = 20000;
// The threads that keep listeners current and deliver their snapshots run this much nicer than
// the others, so that requests and commits go first when they compete for the processor.
inline constexpr int kSnapshotThreadNiceness = 10;
// Elements of one array value at any depth, and index entries of one document (every field at
// every level of nested maps counts one, every element of an array field one more): a write
// costs index work in proportion to them.
inline constexpr std::size_t kMaxArrayElements = 10000;
inline constexpr std::size_t kMaxIndexEntriesPerDocument = 20000;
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

// Accounts: uid length, password and e-mail sizes, token lifetimes.
inline constexpr std::size_t kAccountUidLength = 28;
inline constexpr std::size_t kMinPasswordLength = 6;
inline constexpr std::size_t kMaxPasswordBytes = 4096;
inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr int64_t kIdTokenSeconds = 3600;
inline constexpr int64_t kRecentLoginSeconds = 300;
inline constexpr int64_t kVerificationCodeSeconds = int64_t{24} * 3600;
// A refresh token is a sign-in's family id followed by the token's own secret.
inline constexpr std::size_t kRefreshFamilyBytes = 16;  // 128 random bits
inline constexpr std::size_t kRefreshTokenBytes = 32;   // 256 random bits
// Two instances of one app (two tabs) may present the same token at once: the token rotated
// last is refused without ending its sign-in for this long after the rotation.
inline constexpr int64_t kRefreshReuseGraceSeconds = 60;
// Sign-in throttling: failures of one e-mail from one client address before that address
// waits; its first wait, which doubles with every further failure, up to the longest; how long
// failures are remembered after the last one; and the failures of one e-mail from all addresses
// after which only addresses without failures for it may still try.
inline constexpr int kSignInFreeFailures = 5;
inline constexpr int64_t kSignInFirstDelaySeconds = 1;
inline constexpr int64_t kSignInMaxDelaySeconds = int64_t{5} * 60;
inline constexpr int64_t kSignInFailureWindowSeconds = int64_t{15} * 60;
inline constexpr int kSignInAccountFailureCap = 100;
// Sign-ups from one client address within a minute and within an hour.
inline constexpr std::size_t kMaxSignUpsPerAddressPerMinute = 20;
inline constexpr std::size_t kMaxSignUpsPerAddressPerHour = 100;
// Verification mails of one account within an hour.
inline constexpr std::size_t kMaxVerificationMailsPerAccountPerHour = 5;
// Keys (e-mails, client addresses, accounts) the account throttles remember; beyond this,
// stale ones are forgotten.
inline constexpr std::size_t kMaxTrackedThrottleKeys = 100000;
// How often an account change that met a concurrent change of the account starts over.
inline constexpr int kMaxAccountChangeAttempts = 5;
// Account work runs off the io threads in two pools: one hashes passwords (sign-up, sign-in,
// re-authentication, password change), the other does the rest (refresh, sign-out, ...), so
// that no hashing backlog delays it. Per pool: its threads, and the threads at the lowest CPU
// priority that serve client addresses with a backlog; jobs that may wait in all and per client
// address; and how many of one address's jobs run at once.
inline constexpr std::size_t kPasswordHashThreads = 2;
inline constexpr std::size_t kAccountSessionThreads = 2;
inline constexpr std::size_t kAccountBackgroundThreads = 1;
inline constexpr std::size_t kMaxWaitingAccountJobs = 256;
inline constexpr std::size_t kMaxWaitingAccountJobsPerAddress = 32;
inline constexpr std::size_t kMaxRunningAccountJobsPerAddress = 1;
// Upper bounds of the password-hash cost settings.
inline constexpr uint32_t kMaxPasswordHashMemoryMib = 4096;
inline constexpr uint32_t kMaxPasswordHashPasses = 100;

// Stored files: the longest object path, the largest chunk of a resumable upload (it must fit
// in one request body), the default upload size limit and how long an unfinished upload lives.
inline constexpr std::size_t kMaxObjectPathBytes = 1024;
inline constexpr std::size_t kMaxUploadChunkBytes = std::size_t{8} * 1024 * 1024;
inline constexpr uint32_t kDefaultMaxUploadMib = 200;
inline constexpr int64_t kUploadSessionSeconds = int64_t{24} * 60 * 60;
// Per user: unfinished resumable uploads, and the bytes they declare together (or the upload
// size limit, when that is larger, so that one largest upload always fits).
inline constexpr std::size_t kMaxOpenUploadsPerUser = 10;
inline constexpr uint64_t kMaxReservedUploadBytesPerUser = uint64_t{512} * 1024 * 1024;
// How long an address with a grant opens an object: long enough for a whole song's Range
// requests.
inline constexpr int64_t kObjectGrantSeconds = 3600;
// Threads that write, fsync and hash stored files off the io threads, and how many such jobs
// may wait for them before uploads are refused.
inline constexpr std::size_t kDiskWorkerThreads = 2;
inline constexpr std::size_t kMaxQueuedDiskJobs = 256;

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
inline constexpr int64_t kStreamRepeatWindowSeconds = int64_t{30} * 60;
// A reported playlist addition counts when one of the playlists the caller's playlist-add record
// names holds the song; only this many of its newest names are read.
inline constexpr std::size_t kMaxPlaylistsCheckedPerReport = 100;
// Counters that clients raise themselves (a merch item's views): raises of one counter by one
// caller (a signed-out visitor: one client address) per window, and how many pairs of caller
// and counter are remembered; beyond that the oldest are forgotten.
inline constexpr int kCounterRaisesPerWindow = 1;
inline constexpr int64_t kCounterRaiseWindowSeconds = int64_t{60} * 60;
inline constexpr std::size_t kMaxTrackedCounterRaisers = 100000;
// How often a function or trigger retries a commit that met a concurrent change of what it read.
inline constexpr int kMaxServiceCommitAttempts = 5;
// The preview of a song: its first seconds, all a listener without support hears.
inline constexpr int kPreviewSeconds = 20;

// The party voice relay carries 16-bit mono PCM at 16 kHz: 640 bytes per 20 ms.
// A frame holds at most 60 ms, the longest a client batches before the delay is heard; a larger
// one closes the connection.
inline constexpr std::size_t kMaxVoiceFrameBytes = 1920;
// Frames one connection may send: 100 a second sustained (10 ms frames, or twice the usual pace)
// plus a burst of 50 (a second of 20 ms audio that a stalled client sends at once). Nobody speaks
// faster, so a connection beyond that is closed rather than fanned out to every listener.
inline constexpr int kVoiceFramesPerSecond = 100;
inline constexpr int kVoiceFrameBurst = 50;
// Audio frames and volume reports waiting for one listener. A listener that falls further behind
// loses its oldest audio, so that it hears the present instead of an ever growing delay.
inline constexpr std::size_t kMaxQueuedVoiceMessages = 50;
// The kernel's send buffer of a voice connection, kept small so that a slow listener's backlog
// waits in the relay's queue, where old audio is dropped, rather than in the socket.
inline constexpr int kVoiceSocketSendBufferBytes = 16 * 1024;
// A text message of the voice protocol carries an ID token and a party id at most.
inline constexpr std::size_t kMaxVoiceTextBytes = std::size_t{16} * 1024;
// How long a voice connection may take to sign in and join a party before it is closed, so
// that connections that never join hold nothing for long.
inline constexpr int kVoiceJoinSeconds = 30;
// Speakers' levels are reported five times a second: often enough for a speaking indicator and
// for music that dips under a voice, rare enough to cost nothing beside the audio.
inline constexpr int kVoiceLevelIntervalMillis = 200;

}  // namespace lyravine::limits
