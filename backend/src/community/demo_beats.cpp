// The beats marketplace: every beat with its audio and cover, its producer's copy, the central
// copy and one copy per genre; likes on the central and genre copies with the likers' markers;
// plays; and requests from Gold members under the producer's copy.
#include <set>
#include <string>

#include "catalogue/demo_catalogue.h"
#include "catalogue/demo_media/cover_art.h"
#include "catalogue/demo_media/melody.h"
#include "catalogue/demo_media/wav_file.h"
#include "community/demo_community_cast.h"
#include "community/demo_community_writer.h"
#include "core/random.h"
#include "core/utf8.h"

namespace lyravine::community {
namespace {

constexpr int kCoverSide = 400;
constexpr int kBeatSeconds = 20;  // a loop to preview; the seed stays quick
constexpr int64_t kDayMinutes = 24 * 60;

Array TextList(const std::vector<std::string_view>& items) {
  Array list;
  for (std::string_view item : items) list.emplace_back(std::string(item));
  return list;
}

struct StoredBeat {
  std::string id;
  std::string beat_url;
  std::string cover_url;
};

Result<StoredBeat> UploadBeat(DemoCommunityWriter& writer, const DemoBeat& beat) {
  StoredBeat stored{.id = GenerateUuidV4()};
  catalogue::MelodyRecipe melody = beat.melody;
  melody.seconds = kBeatSeconds;
  const std::vector<int16_t> samples = catalogue::RenderMelody(melody, catalogue::kDemoSampleRate);
  // The client stores whatever format it was given under this name.
  LV_ASSIGN_OR_RETURN(stored.beat_url,
                      writer.Upload(beat.producer, "beats/" + stored.id + ".mp3", "audio/wav",
                                    catalogue::EncodeWav(samples, catalogue::kDemoSampleRate)));
  LV_ASSIGN_OR_RETURN(stored.cover_url,
                      writer.Upload(beat.producer, "covers/" + stored.id + ".jpg", "image/jpeg",
                                    catalogue::RenderCoverJpeg(beat.cover, kCoverSide)));
  return stored;
}

// The fields every copy shares, as the upload form writes them.
Map BeatFields(const DemoBeat& beat, const StoredBeat& stored, const DemoCommunityMember& producer,
               Timestamp added) {
  return Map{{"producer", producer.name},
             {"title", std::string(beat.title)},
             {"title_lower", LowerCased(beat.title)},
             {"genres", TextList(beat.genres)},
             {"tags", TextList(beat.tags)},
             {"copyrights_declared", true},
             {"samples_used", beat.samples_used ? Value(true) : Value(std::string())},
             {"date_added", added},
             {"beatURL", stored.beat_url},
             {"coverURL", stored.cover_url},
             {"beatID", stored.id},
             {"producerID", producer.uid},
             {"uid", producer.uid},
             {"streams", beat.streams}};
}

Status AddBeat(DemoCommunityWriter& writer, const DemoBeat& beat) {
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* producer, writer.Member(beat.producer));
  LV_ASSIGN_OR_RETURN(StoredBeat stored, UploadBeat(writer, beat));
  const Timestamp added = writer.MinutesAgo(beat.days_ago * kDayMinutes);
  Map fields = BeatFields(beat, stored, *producer, added);
  // Likes reach the central and genre copies only, never the producer's.
  const std::string producer_copy =
      "beats/user_beats/users/" + producer->uid + "/beats/" + stored.id;
  LV_RETURN_IF_ERROR(writer.Set(producer_copy, fields));
  Array likes;
  for (std::string_view handle : beat.likers) {
    LV_ASSIGN_OR_RETURN(const DemoCommunityMember* liker, writer.Member(handle));
    likes.emplace_back(liker->uid);
    LV_RETURN_IF_ERROR(
        writer.Set("beats/user_likes/users/" + liker->uid + "/beats/" + stored.id,
                   Map{{"likedDate", writer.MinutesAgo(beat.days_ago * kDayMinutes / 2)}}));
  }
  if (!likes.empty()) fields["likes"] = std::move(likes);
  LV_RETURN_IF_ERROR(writer.Set("beats/beats/beats/" + stored.id, fields));
  for (std::string_view genre : beat.genres) {
    LV_RETURN_IF_ERROR(writer.Set("beats/" + std::string(genre) + "/beats/" + stored.id, fields));
  }
  for (std::string_view handle : beat.requesters) {
    LV_ASSIGN_OR_RETURN(const DemoCommunityMember* sender, writer.Member(handle));
    LV_RETURN_IF_ERROR(writer.Set(producer_copy + "/requests/" + sender->uid,
                                  Map{{"email", sender->email},
                                      {"name", sender->name},
                                      {"requestDate", writer.MinutesAgo(beat.days_ago * 60)},
                                      {"beatID", stored.id},
                                      {"producerID", producer->uid},
                                      {"producer", producer->name},
                                      {"senderUID", sender->uid},
                                      {"requestID", sender->uid}}));
  }
  return Status::Ok();
}

}  // namespace

Status AddDemoBeats(DemoCommunityWriter& writer) {
  std::set<std::string_view> producers;
  for (const DemoBeat& beat : DemoBeats()) {
    if (producers.insert(beat.producer).second) {
      LV_ASSIGN_OR_RETURN(const DemoCommunityMember* producer, writer.Member(beat.producer));
      // The producer's entry, made empty at the first upload.
      LV_RETURN_IF_ERROR(writer.Set("beats/user_beats/users/" + producer->uid, Map{}));
    }
    LV_RETURN_IF_ERROR(AddBeat(writer, beat));
  }
  return Status::Ok();
}

}  // namespace lyravine::community
