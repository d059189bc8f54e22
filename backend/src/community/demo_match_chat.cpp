// The listener's match with a producer: both likes, the four match records and a conversation
// in both copies, whose last message is the producer's and unread by the listener.
#include <string>

#include "community/demo_community_cast.h"
#include "community/demo_community_writer.h"
#include "core/random.h"

namespace lyravine::community {
namespace {

// The swipes and community matches for this match all live under the producers category.
constexpr std::string_view kCategory = "producers";
constexpr int64_t kMatchMinutesAgo = 3 * 24 * 60;
constexpr int64_t kChatMinutesAgo = 2 * 24 * 60;
constexpr int64_t kMinutesBetweenMessages = 9;
constexpr std::size_t kMessageIdLength = 20;  // as the store generates them

std::string CommunityUser(const std::string& uid) {
  return "communities/" + std::string(kCategory) + "/users/" + uid;
}

// Writes one side of the match: the like swipe, the match under the community profile, and the
// match under the user record. Called twice with the roles swapped, it gives two swipes and four
// match records.
Status AddMatch(DemoCommunityWriter& writer, const std::string& me, const std::string& other) {
  // The same map serves both match documents; `uid` names the other party.
  const Map match{{"matchDate", writer.MinutesAgo(kMatchMinutesAgo)},
                  {"uid", other},
                  {"category", std::string(kCategory)}};
  LV_RETURN_IF_ERROR(writer.Set(CommunityUser(me) + "/swipes/" + other, Map{{"liked", true}}));
  LV_RETURN_IF_ERROR(writer.Set(CommunityUser(me) + "/matches/" + other, match));
  return writer.Set("users/" + me + "/matches/" + other, match);
}

}  // namespace

Status AddDemoMatchAndChat(DemoCommunityWriter& writer) {
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* listener, writer.Member(kListenerHandle));
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* producer, writer.Member(kMatchedProducer));
  LV_RETURN_IF_ERROR(AddMatch(writer, listener->uid, producer->uid));
  // The producer's like on the listener is written here as well, so the match has a like from both
  // sides.
  LV_RETURN_IF_ERROR(AddMatch(writer, producer->uid, listener->uid));

  const std::string listener_copy = "users/" + listener->uid + "/chats/" + producer->uid;
  const std::string producer_copy = "users/" + producer->uid + "/chats/" + listener->uid;
  const std::vector<DemoChatLine>& lines = DemoChatLines();
  Timestamp sent;
  // Messages start `kChatMinutesAgo` back and move forward 9 minutes each: message 0 is 2880
  // minutes ago, message 2 is 2862.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The one id is used in both copies, so the two conversations hold the same message under the
    // same key.
    const std::string id = GenerateAlphanumericId(kMessageIdLength);
    // `sent` keeps the time of the last message after the loop, and that time becomes
    // `lastMessageDate`.
    sent = writer.MinutesAgo(kChatMinutesAgo - static_cast<int64_t>(i) * kMinutesBetweenMessages);
    const Map message{{"senderID", lines[i].from_producer ? producer->uid : listener->uid},
                      {"message", std::string(lines[i].text)},
                      {"timestamp", sent},
                      {"id", id},
                      {"isAudioMessage", false},
                      {"audioURL", nullptr}};
    LV_RETURN_IF_ERROR(writer.Set(listener_copy + "/chat/" + id, message));
    LV_RETURN_IF_ERROR(writer.Set(producer_copy + "/chat/" + id, message));
  }
  // `lines.back()` needs `DemoChatLines` to hold at least one line; `sent` is set only inside the
  // loop.
  const std::string last(lines.back().text);
  // Only the listener's copy is marked unseen; the producer's copy is marked seen.
  LV_RETURN_IF_ERROR(writer.Set(
      listener_copy, Map{{"lastMessage", last}, {"lastMessageDate", sent}, {"hasSeen", false}}));
  return writer.Set(producer_copy,
                    Map{{"lastMessage", last}, {"lastMessageDate", sent}, {"hasSeen", true}});
}

}  // namespace lyravine::community
