/*
 * Registers the notifications area's one trigger, the song-saved notice, on the context's
 * dispatcher.
 */
#include "notifications/register_notifications.h"

#include "notifications/song_saved_notice.h"

namespace lyravine::notifications {

Status RegisterNotifications(http::FeatureContext& context) {
  return AddSongSavedNotice(context.triggers);
}

}  // namespace lyravine::notifications
