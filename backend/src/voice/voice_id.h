// The numeric voice id of a user, the form voice services address participants by. It is
// derived from the uid, so every client computes the same id for the same person without asking;
// two users may share one, so the relay itself tells speakers apart by uid.
#pragma once

#include <string_view>

namespace lyravine::voice {

// h = h * 31 + c over the UTF-16 code units of `uid` (wrapped to a signed 32-bit integer after
// each step), then |h % 10000| (the remainder takes the sign of h), and 1 where that is 0:
// a number from 1 to 9999. "abc" gives 6354. Bytes that are not valid UTF-8 count as U+FFFD.
int VoiceUserId(std::string_view uid);

}  // namespace lyravine::voice
