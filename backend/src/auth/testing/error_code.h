// What a client would see as the code of a failed account operation: the account error's wire
// code ("auth/weak-password"), else the name of the status code.
#pragma once

#include <string>

#include "auth/auth_error.h"
#include "core/status.h"

namespace lyravine::testing {

inline std::string CodeOf(const Status& status) {
  const std::optional<auth::AuthWireError> wire = auth::SplitAuthError(status);
  return wire ? wire->code : std::string(CodeName(status.code()));
}

}  // namespace lyravine::testing
