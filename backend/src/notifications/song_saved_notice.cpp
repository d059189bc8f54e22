/*
 * Adds a trigger that, when a saved_by record appears under an artist's song, files a song-saved
 * notification to that artist in a commit of its own.
 */
#include "notifications/song_saved_notice.h"

#include <string>
#include <utility>
#include <vector>

#include "notifications/notification_writes.h"

namespace lyravine::notifications {

Status AddSongSavedNotice(functions::TriggerDispatcher& triggers) {
  return triggers.Add(
      "songSavedNotice", "users/{artistId}/songs/{songId}/saved_by/{uid}",
      [](const functions::TriggerEvent& event, functions::FunctionContext& context) -> Status {
        // Only creations go on: updates (a before document) and deletions (no after document) end
        // here without writing.
        if (event.before || !event.after) return Status::Ok();
        const std::string& artist = event.params.at("artistId");
        const std::string& saver = event.params.at("uid");
        // Saving one's own song ends here with no notification.
        if (saver == artist) return Status::Ok();
        LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes,
                            NotificationWrites({.to_uid = artist,
                                                .sender_uid = saver,
                                                .tag = kSongSavedTag,
                                                .song_id = event.params.at("songId"),
                                                .artist_id = artist,
                                                .date = event.commit_time}));
        // These writes commit after, and apart from, the save that fired the trigger.
        return context.database.Commit(std::move(writes)).status();
      });
}

}  // namespace lyravine::notifications
