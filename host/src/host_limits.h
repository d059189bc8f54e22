// Every size limit of the desktop host, in one place.
#pragma once

#include <cstddef>

namespace lyravine::host::limits {

// The stack of the thread that builds the compiled-in context.
inline constexpr std::size_t kContextThreadStackBytes = std::size_t{8} * 1024 * 1024;
// One message from the page on the command channel; the open command needs far less.
inline constexpr std::size_t kMaxCommandMessageBytes = std::size_t{64} * 1024;

}  // namespace lyravine::host::limits
