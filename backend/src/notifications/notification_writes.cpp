/*
 * Builds the two writes that file one notification: a group document for the recipient and tag,
 * then a new record beneath it. The tag text appears twice in the record path, so tag 0 for user u
 * files under users/u/notifications/0/0/{uuid}.
 */
#include "notifications/notification_writes.h"

#include <string>
#include <utility>

#include "core/random.h"
#include "core/resource_path.h"

namespace lyravine::notifications {

Result<std::vector<docs::Write>> NotificationWrites(const Notification& notification) {
  // Tags outside 0 to kTagCount - 1 are refused before any path is built.
  if (notification.tag < 0 || notification.tag >= kTagCount) {
    return InvalidArgument("notification tags are 0 to 6, not " + std::to_string(notification.tag));
  }
  const std::string tag = std::to_string(notification.tag);
  const std::string group = "users/" + notification.to_uid + "/notifications/" + tag;
  const std::string id = GenerateUuidV4();

  docs::Write group_write;
  LV_ASSIGN_OR_RETURN(group_write.path, ResourcePath::ParseDocument(group));
  // Merging nothing creates the empty document when missing and leaves an existing one alone.
  group_write.merge = docs::Write::Merge::kAll;

  docs::Write record;
  LV_ASSIGN_OR_RETURN(record.path, ResourcePath::ParseDocument(group + "/" + tag + "/" + id));
  record.fields = Map{{"id", id},
                      {"senderUID", notification.sender_uid},
                      {"date", notification.date},
                      {"tag", static_cast<int64_t>(notification.tag)},
                      {"songID", notification.song_id},
                      {"artistID", notification.artist_id},
                      {"hasSeen", false}};
  // The record must not exist yet, so a repeated id fails the commit instead of overwriting an
  // earlier notification.
  record.precondition.exists = false;

  std::vector<docs::Write> writes;
  writes.push_back(std::move(group_write));
  writes.push_back(std::move(record));
  return writes;
}

}  // namespace lyravine::notifications
