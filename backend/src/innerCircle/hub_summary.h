// The public summary of an artist's Inner Circle, `innerCircleSummaries/{artistId}`: whether the
// hub holds drops, diary posts and exclusive songs, and the early-access window ahead. The
// hub's records are for premium fans only, yet the profile card shows everyone what waits
// inside; this record tells it without opening any of them. Only the service writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::inner_circle {

// An early-access window: the song plays in the hub from `opens_at` until `closes_at`.
struct EarlyAccessWindow {
  Timestamp opens_at;
  Timestamp closes_at;
  friend bool operator==(const EarlyAccessWindow&, const EarlyAccessWindow&) = default;
};

struct HubSummary {
  bool has_drops = false;  // an active drop (the hub shows only those)
  bool has_diary = false;  // a diary post
  bool has_exclusive_songs = false;
  std::optional<EarlyAccessWindow> early_access;
  friend bool operator==(const HubSummary&, const HubSummary&) = default;
};

// The window of the artist's early-access songs (`isEarlyAccess` true) that has not closed at
// `now` and opens first; songs without both dates, or whose window ends before it opens, count
// as none. nullopt when no window is open or ahead.
std::optional<EarlyAccessWindow> NextEarlyAccess(const std::vector<Document>& songs, Timestamp now);

// The record's fields, `updatedAt` set to `now`.
Map SummaryFields(const HubSummary& summary, Timestamp now);

// Reads the artist's hub with service rights and writes the summary when it differs from the
// stored one (or none is stored). Refreshes at the same time never leave an older answer.
Status RefreshHubSummary(docs::Database& database, std::string_view artist, Timestamp now);

// Refreshes every summary whose early-access window has closed by `now`, so that the next
// window (or none) shows; the service runs it every minute.
Status RefreshEndedWindows(docs::Database& database, Timestamp now);

// Adds the triggers that refresh the summary when a drop, diary post or exclusive song is
// added, removed or (for drops) shown or hidden, and when an early-access song changes.
Status AddHubSummaryTriggers(functions::TriggerDispatcher& triggers);

}  // namespace lyravine::inner_circle
