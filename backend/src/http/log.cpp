/*
 * Writes timestamped event lines to stderr and trims request targets for logging. Each line gets a
 * UTC time with milliseconds, and a target keeps only its path up to a byte limit.
 */
#include "http/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace lyravine::http {

void LogEvent(std::string_view line) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds within the current second: 1234567 ms since the epoch gives 567.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof(stamp), "%Y-%m-%dT%H:%M:%S", &utc);
  std::string text(stamp, length);
  char fraction[8];
  // ".567Z " plus its terminator is seven bytes, so eight always suffice.
  std::snprintf(fraction, sizeof(fraction), ".%03dZ ", static_cast<int>(millis));
  text += fraction;
  text += line;
  text += '\n';
  // The whole line goes out in one call on the stream, never in pieces.
  std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string LoggedTarget(std::string_view target, std::size_t max_bytes) {
  // With no '?', find returns npos and the whole target is kept. "/v1/a?token=x" becomes "/v1/a",
  // which is then cut to `max_bytes`.
  return std::string(target.substr(0, target.find('?')).substr(0, max_bytes));
}

}  // namespace lyravine::http
