// The Europe/Berlin calendar that weekly charts and interaction counting use. The standard
// library here has no time-zone database, so the one rule Berlin follows is written out: UTC+1,
// and UTC+2 from the last Sunday of March 01:00 UTC to the last Sunday of October 01:00 UTC.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"

namespace lyravine::catalogue {

// Seconds Berlin's clock is ahead of UTC at `instant`: 3600, or 7200 in summer time.
int64_t BerlinUtcOffsetSeconds(Timestamp instant);

// The ISO 8601 week of Berlin's calendar date at `instant`, as "2026-W51": the week-numbering
// year, "-W" and the two-digit week.
std::string BerlinWeekKey(Timestamp instant);

// Berlin's calendar date at `instant`, as "2026-12-15".
std::string BerlinDayKey(Timestamp instant);

}  // namespace lyravine::catalogue
