// Week keys as the chart job takes them from an operator or a clock: "2026-W51", the ISO
// week-numbering year (1970 to 9999), "-W" and a two-digit week that the year has (53 only in
// years with 53 ISO weeks).
#pragma once

#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::charts {

// invalid-argument, quoting `text`, unless it is a week key as above.
Status CheckWeekKey(std::string_view text);

// The week before `week` ("2027-W01" → "2026-W53"); invalid-argument for a malformed key or
// the first week of 1970.
Result<std::string> PreviousWeekKey(std::string_view week);

}  // namespace lyravine::charts
