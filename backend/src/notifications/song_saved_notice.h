// "Liked your Song.": when someone other than the artist saves a song, the artist hears of it.
#pragma once

#include "core/status.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::notifications {

// Adds the trigger on the creation of users/{artist}/songs/{songId}/saved_by/{uid}: a tag-0
// notification to the artist naming the song, sent at the saver record's commit time. Saving
// one's own song notifies nobody.
Status AddSongSavedNotice(functions::TriggerDispatcher& triggers);

}  // namespace lyravine::notifications
