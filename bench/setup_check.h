// Preparing a benchmark either works or ends the run with the reason.
#pragma once

#include <stdexcept>

#include "core/status.h"

namespace lyravine::bench {

inline void Check(const Status& status) {
  if (!status.ok()) throw std::runtime_error(status.ToString());
}

}  // namespace lyravine::bench
