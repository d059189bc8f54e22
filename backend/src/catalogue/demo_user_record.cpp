/*
 * Builds the database write that creates a demo person's user record at users/<uid>. It sets the
 * profile fields along with lower-cased copies of the name fields. It adds a transform that stamps
 * createdAt with the server's time. Either the finished write or the first error from building it
 * is returned.
 */
#include "catalogue/demo_user_record.h"

#include <utility>

#include "core/utf8.h"
#include "docs/set_write.h"

namespace lyravine::catalogue {

Result<docs::Write> DemoUserRecordWrite(const DemoUserRecord& user) {
  // The *_lower fields hold lower-cased copies of name, username and artistName. Push is on,
  // booking requests are off, and affiliateCode is an explicit null.
  LV_ASSIGN_OR_RETURN(
      docs::Write write,
      docs::SetWrite("users/" + user.uid, Map{{"uid", user.uid},
                                              {"email", user.email},
                                              {"name", user.name},
                                              {"name_lower", LowerCased(user.name)},
                                              {"username", user.username},
                                              {"username_lower", LowerCased(user.username)},
                                              {"isArtist", user.is_artist},
                                              {"artistName", user.artist_name},
                                              {"artistName_lower", LowerCased(user.artist_name)},
                                              {"genre", user.genre},
                                              {"pushEnabled", true},
                                              {"allowsBookingRequests", false},
                                              {"affiliateCode", nullptr}}));
  // The server fills createdAt when it applies the write, so no client clock is involved.
  docs::FieldTransform stamp;
  stamp.kind = docs::FieldTransform::Kind::kServerTimestamp;
  // A failure to parse the field path is returned instead of the write.
  LV_ASSIGN_OR_RETURN(stamp.field, FieldPath::Parse("createdAt"));
  write.transforms.push_back(std::move(stamp));
  return write;
}

}  // namespace lyravine::catalogue
