// Access rules of concerts: the concerts of the nearby search and each artist's tour dates.
#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"

namespace lyravine::rules {
namespace {

bool IsNewTour(const RuleInput& in) {
  return in.CallerIs("uid") && FieldIsCaller(in, "artistID") && FieldIsParam(in, "id", "tourId");
}

}  // namespace

void AddConcertRules(RuleTable& table) {
  // Concerts of the nearby search: written outside the client, read by everyone.
  table.Add({.pattern = "tours/{concertId}", .read = Anyone(), .list = Anyone()});
  // An artist's tour dates: public; written whole and deleted by the artist.
  table.Add({.pattern = "users/{uid}/tours/{tourId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewTour,
             .remove = CallerIs("uid")});
}

}  // namespace lyravine::rules
