// Access rules of what a listener keeps: the library of saved songs, which the service makes
// and the user record names in `libraryID`, and the favourite marks.
#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// A library belongs to the user whose record names it in `libraryID`.
bool OwnsLibrary(const RuleInput& in) {
  if (!in.signed_in()) return false;
  const Document* user = in.lookup.Get(JoinPath({"users", in.uid()}));
  return user != nullptr && TextField(user, "libraryID") == in.param("libraryId");
}

bool UpdatesLibrary(const RuleInput& in) {
  return (OwnsLibrary(in) && in.OnlyChanged({"songs"}) && IsListOfText(in.AfterField("songs"))) ||
         RemovesOnlyCallersSongs(in);
}

}  // namespace

void AddLibraryRules(RuleTable& table) {
  // Libraries: created by the backend; read and changed by their user, cleared of deleted songs
  // by their artist, deleted with the account.
  table.Add({.pattern = "libraries/{libraryId}",
             .read = OwnsLibrary,
             .update = UpdatesLibrary,
             .remove = OwnsLibrary});
  // Favourite marks belong to their user.
  table.Add({.pattern = "users/{uid}/favorite_songs/{songId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = CallerIs("uid"),
             .update = CallerIs("uid"),
             .remove = CallerIs("uid")});
}

}  // namespace lyravine::rules
