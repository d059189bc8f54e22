// Calendar dates of the payment service, in UTC: renewals fall on the same day of the month as
// the subscription started (clamped to the month's end: a start on 31 January renews on
// 28 February, then 31 March), at the same time of day.
#pragma once

#include <string>

#include "core/value.h"

namespace lyravine::payments {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// The UTC calendar date of `time`.
CivilDate DateOf(Timestamp time);

// `start` moved by `months` calendar months: the same day of the month, or the month's last day
// when it is shorter, at the same time of day.
Timestamp AddMonths(Timestamp start, int months);

// "2026-12-15 19:20 UTC", for the pages.
std::string FormatTime(Timestamp time);

// "2026-12-15T19:20:05.123456Z", for machine-read output.
std::string Rfc3339(Timestamp time);

}  // namespace lyravine::payments
