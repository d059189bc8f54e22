// Randomness from the operating system's cryptographic source.
#pragma once

#include <cstddef>
#include <string>

namespace lyravine {

// Fills `size` bytes from getrandom(2); aborts the process if the kernel cannot supply them,
// because every caller needs unpredictable bytes and has no safe fallback.
void FillRandom(void* data, std::size_t size);

// `length` characters drawn uniformly from [A-Za-z0-9].
std::string GenerateAlphanumericId(std::size_t length);

// A document id of 20 characters drawn uniformly from [A-Za-z0-9].
std::string GenerateDocumentId();

// A random version-4 UUID in lower-case hex, the id form clients give their records.
std::string GenerateUuidV4();

}  // namespace lyravine
