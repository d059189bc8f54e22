// Who the community demo is made of: about twelve creatives without accounts, each with a
// community profile in one or two categories, and the beats of the marketplace. People are named
// by their handle; "@listener" and "@theo" stand for the demo listener and the demo artist Theo B.
#pragma once

#include <string_view>
#include <vector>

#include "catalogue/demo_media/cover_art.h"
#include "catalogue/demo_media/melody.h"

namespace lyravine::community {

inline constexpr std::string_view kListenerHandle = "@listener";
inline constexpr std::string_view kTheoHandle = "@theo";

struct DemoCommunityProfile {
  std::string_view category;
  std::vector<std::string_view> genres;
  std::vector<std::string_view> credits;    // producers, engineers, writers
  std::vector<std::string_view> languages;  // singers, writers
  std::vector<std::string_view> manages;    // managers
};

// How a person judged the demo listener in one of their categories.
struct DemoVerdict {
  std::string_view category;
  bool liked = true;
};

struct DemoBirthdate {
  int year = 0;
  unsigned month = 1;
  unsigned day = 1;
  bool as_timestamp = false;  // else ISO text, as the profile form writes it
};

struct DemoCommunityPerson {
  std::string_view handle;  // also the username
  std::string_view name;
  std::string_view location;
  DemoBirthdate birthdate;
  catalogue::CoverDesign portrait;
  bool gold = false;
  std::vector<DemoCommunityProfile> profiles;
  std::vector<DemoVerdict> verdicts_on_listener;
};

struct DemoBeat {
  std::string_view producer;  // a handle
  std::string_view title;
  std::vector<std::string_view> genres;
  std::vector<std::string_view> tags;
  bool samples_used = false;
  int streams = 0;
  int days_ago = 0;
  std::vector<std::string_view> likers;      // handles
  std::vector<std::string_view> requesters;  // handles of Gold members
  catalogue::MelodyRecipe melody;
  catalogue::CoverDesign cover;
};

const std::vector<DemoCommunityPerson>& DemoCommunityPeople();

// The listener's own profiles, in which several people liked the listener.
const std::vector<DemoCommunityProfile>& DemoListenerProfiles();

// The producer the listener matched with, in the producers category, and their conversation
// (true: the producer's line); the last line is the producer's and the listener has not read it.
inline constexpr std::string_view kMatchedProducer = "malik";
struct DemoChatLine {
  bool from_producer = false;
  std::string_view text;
};
const std::vector<DemoChatLine>& DemoChatLines();

const std::vector<DemoBeat>& DemoBeats();

}  // namespace lyravine::community
