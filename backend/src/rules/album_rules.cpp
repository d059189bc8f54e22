// Access rules of albums: the top-level copy and the owner's copy, created empty and grown by
// one uploaded song of their owner at a time.
#include <algorithm>

#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"

namespace lyravine::rules {
namespace {

bool IsNewAlbum(const RuleInput& in) {
  return in.signed_in() && FieldIsCaller(in, "owner") && FieldIsParam(in, "albumID", "albumId") &&
         in.Field("songs") != nullptr && Elements(in.Field("songs")).empty();
}

bool IsNewOwnAlbumCopy(const RuleInput& in) { return in.CallerIs("uid") && IsNewAlbum(in); }

bool AddsCallersSongsToAlbum(const RuleInput& in) {
  if (!in.signed_in() || !IsText(in.BeforeField("owner"), in.uid())) return false;
  if (!in.OnlyChanged({"songs"}) || !ArrayOnlyGrows(in, "songs")) return false;
  Array added = Missing(in.AfterField("songs"), in.BeforeField("songs"));
  return std::all_of(added.begin(), added.end(),
                     [&](const Value& id) { return IsSongOf(in.lookup, id, in.uid(), true); });
}

bool AddsCallersSongsToOwnAlbumCopy(const RuleInput& in) {
  return in.CallerIs("uid") && AddsCallersSongsToAlbum(in);
}

bool IsAlbumOwner(const RuleInput& in) { return in.signed_in() && FieldIsCaller(in, "owner"); }

}  // namespace

void AddAlbumRules(RuleTable& table) {
  // Albums: read by everyone; created empty and grown by their owner, deleted by them.
  table.Add({.pattern = "albums/{albumId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewAlbum,
             .update = AddsCallersSongsToAlbum,
             .remove = IsAlbumOwner});
  table.Add({.pattern = "users/{uid}/albums/{albumId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewOwnAlbumCopy,
             .update = AddsCallersSongsToOwnAlbumCopy,
             .remove = CallerIs("uid")});
  // Documents under an owner's album copy: no client writes them; account deletion clears them.
  table.Add({.pattern = "users/{uid}/albums/{albumId}/songs/{songId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .remove = CallerIs("uid")});
}

}  // namespace lyravine::rules
