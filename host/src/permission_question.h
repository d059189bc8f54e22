// One kind of device permission the app asks the user for, and what the dialog says about it.
#pragma once

#include "webkit_compat.h"

namespace lyravine::host {

struct PermissionQuestion {
  // Whether `request` is of this kind.
  bool (*matches)(WebKitPermissionRequest* request);
  // The dialog's main line and the line below it.
  const char* question;
  const char* explanation;
};

}  // namespace lyravine::host
