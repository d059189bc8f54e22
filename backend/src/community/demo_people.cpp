// The community people: user records as registration writes them, pictures, their profiles and
// the listener's, and their verdicts on the listener.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "catalogue/demo_media/cover_art.h"
#include "catalogue/demo_user_record.h"
#include "community/community_categories.h"
#include "community/demo_community_cast.h"
#include "community/demo_community_writer.h"

namespace lyravine::community {
namespace {

// The side, in pixels, of the square portrait passed to `RenderCoverJpeg`.
constexpr int kPortraitSide = 320;

// A linear search over the six categories. An unknown key gives failed-precondition, which makes
// `ProfileFields`, and so the whole person, fail.
Result<const CommunityCategory*> CategoryOf(std::string_view key) {
  const auto found =
      std::find_if(kCommunityCategories.begin(), kCommunityCategories.end(),
                   [key](const CommunityCategory& category) { return category.key == key; });
  if (found == kCommunityCategories.end()) {
    return FailedPrecondition("no community category " + std::string(key));
  }
  return &*found;
}

// Each view is copied into its own `std::string` inside the resulting `Array`.
Array TextList(const std::vector<std::string_view>& items) {
  Array list;
  for (std::string_view item : items) list.emplace_back(std::string(item));
  return list;
}

// With `as_timestamp`, the result is the micros since the epoch at the start of that day, counted
// in `sys_days`; otherwise it is ISO text, for example {2001,5,19} gives "2001-05-19".
Value Birthdate(const DemoBirthdate& date) {
  const std::chrono::year_month_day day{std::chrono::year{date.year},
                                        std::chrono::month{date.month}, std::chrono::day{date.day}};
  if (date.as_timestamp) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::sys_days{day}.time_since_epoch());
    return Timestamp{micros.count()};
  }
  // Ten characters for YYYY-MM-DD plus the terminating null.
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year, date.month, date.day);
  return std::string(text);
}

// The profile as the form saves it under `profile.category`.
Result<Map> ProfileFields(const std::string& uid, std::string_view name, const Value& birthdate,
                          std::string_view location, const DemoCommunityProfile& profile,
                          const std::string& picture) {
  // These fields are common to every category; the category-specific lists are added below.
  Map fields{{"uid", uid},
             {"communityRole", std::string(profile.category)},
             {"name", std::string(name)},
             {"birthdate", birthdate},
             {"location", std::string(location)},
             {"genres", TextList(profile.genres)},
             {"profileImageURL", picture}};
  // The lookup happens after the base map is built, so an unknown category fails the profile
  // rather than writing it without its extra fields.
  LV_ASSIGN_OR_RETURN(const CommunityCategory* category, CategoryOf(profile.category));
  // Only the lists flagged for the category are written. For example, writers get credits and
  // languages, and instrumentalists get neither.
  if (category->credits) fields["credits"] = TextList(profile.credits);
  if (category->languages) fields["languages"] = TextList(profile.languages);
  if (category->manages) fields["manages"] = TextList(profile.manages);
  return fields;
}

// The same path shape as `CommunityUser` in the match code; swipes and matches hang beneath it.
std::string ProfilePath(std::string_view category, const std::string& uid) {
  return "communities/" + std::string(category) + "/users/" + uid;
}

// The object path is keyed by uid, so each person has one portrait.
Result<std::string> UploadPortrait(DemoCommunityWriter& writer, std::string_view handle,
                                   const catalogue::CoverDesign& design) {
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* member, writer.Member(handle));
  return writer.Upload(handle, "community_profiles/" + member->uid + ".jpg", "image/jpeg",
                       catalogue::RenderCoverJpeg(design, kPortraitSide));
}

Status AddPerson(DemoCommunityWriter& writer, const DemoCommunityPerson& person,
                 const std::string& listener) {
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* member, writer.Member(person.handle));
  // The user record arrives as a ready-made `docs::Write`, so it goes in through `Add` rather than
  // `Set`.
  LV_ASSIGN_OR_RETURN(docs::Write record,
                      catalogue::DemoUserRecordWrite({.uid = member->uid,
                                                      .email = member->email,
                                                      .name = member->name,
                                                      .username = std::string(person.handle)}));
  writer.Add(std::move(record));
  // Uploaded once before the profile loop, so every profile of the person carries the same picture
  // URL.
  LV_ASSIGN_OR_RETURN(std::string picture, UploadPortrait(writer, person.handle, person.portrait));
  // Converted once and shared by all of the person's profiles.
  const Value birthdate = Birthdate(person.birthdate);
  for (const DemoCommunityProfile& profile : person.profiles) {
    LV_ASSIGN_OR_RETURN(Map fields, ProfileFields(member->uid, person.name, birthdate,
                                                  person.location, profile, picture));
    LV_RETURN_IF_ERROR(writer.Set(ProfilePath(profile.category, member->uid), std::move(fields)));
  }
  // Each verdict becomes the person's swipe on the listener in that category; `liked` false
  // records a pass.
  for (const DemoVerdict& verdict : person.verdicts_on_listener) {
    LV_RETURN_IF_ERROR(
        writer.Set(ProfilePath(verdict.category, member->uid) + "/swipes/" + listener,
                   Map{{"liked", verdict.liked}}));
  }
  return Status::Ok();
}

// The listener's portrait design, birthdate and location are fixed here rather than taken from the
// cast.
Status AddListenerProfiles(DemoCommunityWriter& writer, const DemoCommunityMember& listener) {
  LV_ASSIGN_OR_RETURN(
      std::string picture,
      UploadPortrait(
          writer, kListenerHandle,
          {{255, 220, 200}, {230, 120, 150}, {90, 30, 60}, catalogue::CoverMotif::kSun}));
  // `as_timestamp` stays false, so this is stored as the text "2001-05-19".
  const Value birthdate = Birthdate({2001, 5, 19});
  for (const DemoCommunityProfile& profile : DemoListenerProfiles()) {
    LV_ASSIGN_OR_RETURN(Map fields, ProfileFields(listener.uid, listener.name, birthdate, "Berlin",
                                                  profile, picture));
    LV_RETURN_IF_ERROR(writer.Set(ProfilePath(profile.category, listener.uid), std::move(fields)));
  }
  return Status::Ok();
}

}  // namespace

// Needs the listener to have been registered with `AddMember` first. The first failing person
// stops the rest, and the listener's profiles are written last.
Status AddDemoPeople(DemoCommunityWriter& writer) {
  LV_ASSIGN_OR_RETURN(const DemoCommunityMember* listener, writer.Member(kListenerHandle));
  for (const DemoCommunityPerson& person : DemoCommunityPeople()) {
    LV_RETURN_IF_ERROR(AddPerson(writer, person, listener->uid));
  }
  return AddListenerProfiles(writer, *listener);
}

}  // namespace lyravine::community
