// The demo data of `seed --demo`: a listener and two artists who can sign in, their records as
// registration writes them, affiliate codes for each answer registration gives, and the demo
// catalogue (catalogue/demo_catalogue.h) with each person's library. Each area of the product
// adds its records through one row of the area table in demo_seed.cpp, which calls the area's
// own demo function (in the area's folder) and may use the people made before it.
#pragma once

#include <string>
#include <vector>

#include "auth/account_service.h"
#include "core/clock.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::cli {

// A demo account and the profile its user record gets.
struct DemoPerson {
  std::string role;  // "listener" or "artist"
  std::string email;
  std::string password;  // printed once by the seed command
  std::string uid;       // set when the account is made
  std::string name;
  std::string username;
  std::string artist_name;  // empty for the listener
  std::string genre;        // empty for the listener
};

// An affiliate code and the answer registration gives for it.
struct DemoAffiliateCode {
  std::string code;
  bool can_be_used = true;
  int64_t open_uses = 0;
  std::string registration;  // "accepted" or the message the user sees
};

struct DemoSeed {
  std::vector<DemoPerson> people;
  std::vector<DemoAffiliateCode> affiliate_codes;
};

// Where the demo data goes: the store, its accounts and objects, and the base of the download
// addresses the catalogue records carry ("http://host:port").
struct DemoTarget {
  docs::Database& database;
  auth::AccountService& accounts;
  files::ObjectStore& objects;
  Clock& clock;
  std::string public_url;
};

// Fills an empty store with the demo data, with service rights. failed-precondition, writing
// nothing, when any account exists. Each area commits on its own: after a failure the areas
// before it stay written. Every account gets `password`, or a random one each when it is empty.
Result<DemoSeed> SeedDemo(const DemoTarget& target, const std::string& password);

}  // namespace lyravine::cli
