// Notifications the service files itself (a song saved, a new fan, a ticket bought): the same
// record and group document the clients write, so the notification views read them alike.
#pragma once

#include <string>
#include <vector>

#include "core/status.h"
#include "core/value.h"
#include "docs/write.h"

namespace lyravine::notifications {

// Tags are 0 to kTagCount - 1; the tag names the group document and its collection.
inline constexpr int kTagCount = 7;

// The kinds the service sends; the others come from clients (1, 2, 6) or from nobody (4).
inline constexpr int kSongSavedTag = 0;
inline constexpr int kNewFanTag = 3;
inline constexpr int kTicketBoughtTag = 5;

struct Notification {
  std::string to_uid;      // the recipient
  std::string sender_uid;  // who caused it
  int tag = 0;             // 0..6
  std::string song_id;     // "" when it names no song
  std::string artist_id;   // "" when it names no artist
  Timestamp date;          // when it was sent
};

// The writes that file `notification` under users/{to}/notifications/{tag}/{tag}/{new uuid}:
// the group document users/{to}/notifications/{tag} (created empty when missing, kept
// otherwise) and the record {id, senderUID, date, tag, songID, artistID, hasSeen: false}.
// Commit them with the change they report, so the notification and its cause never part.
Result<std::vector<docs::Write>> NotificationWrites(const Notification& notification);

}  // namespace lyravine::notifications
