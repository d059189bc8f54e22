// The access rules of every collection the product stores, one adder per record family (or per
// area of the product, where its families share one file).
#pragma once

#include "core/status.h"
#include "rules/rule_table.h"

namespace lyravine::rules {

// Every rule below; fails only when a pattern is malformed or repeated.
Result<RuleTable> LyravineRules();

void AddAccountRules(RuleTable& table);      // users, follows, support, notifications, settings
void AddSongRules(RuleTable& table);         // songs, their savers, playlist adds, downloads
void AddAlbumRules(RuleTable& table);        // albums, both copies
void AddPlaylistRules(RuleTable& table);     // playlists, both copies
void AddLibraryRules(RuleTable& table);      // libraries, favourite marks
void AddChartRules(RuleTable& table);        // interaction marks, weekly counts, charts
void AddConcertRules(RuleTable& table);      // concerts, tour dates
void AddBookingRules(RuleTable& table);      // booking requests, both copies
void AddMerchRules(RuleTable& table);        // merch items
void AddCommunityRules(RuleTable& table);    // community profiles, swipes, matches, chats, beats
void AddPartyRules(RuleTable& table);        // listening parties, tickets, stage
void AddInnerCircleRules(RuleTable& table);  // the premium hub, drops, votes, diaries
void AddReportRules(RuleTable& table);       // reports for the operator

}  // namespace lyravine::rules
