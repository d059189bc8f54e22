// The user record as registration writes it (without a profile picture), for the demo users:
// the accounts the seed makes and the touring artists that have none.
#pragma once

#include <string>

#include "core/status.h"
#include "docs/write.h"

namespace lyravine::catalogue {

struct DemoUserRecord {
  std::string uid;
  std::string email;
  std::string name;
  std::string username;
  bool is_artist = false;
  std::string artist_name;  // empty for a listener
  std::string genre;        // empty for a listener
};

// The write that stores `user` at users/{uid}, stamped with the service's time as createdAt.
Result<docs::Write> DemoUserRecordWrite(const DemoUserRecord& user);

}  // namespace lyravine::catalogue
