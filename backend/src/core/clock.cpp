/*
 * Reads the system clock as whole microseconds since its epoch, the unit Timestamp counts.
 */
#include "core/clock.h"

#include <chrono>

namespace lyravine {

Timestamp SystemClock::Now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return Timestamp{std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count()};
}

}  // namespace lyravine
