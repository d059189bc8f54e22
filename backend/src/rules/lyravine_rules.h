// The access rules of every collection the product stores, one adder per area of the product.
#pragma once

#include "core/status.h"
#include "rules/rule_table.h"

namespace lyravine::rules {

// Every rule below; fails only when a pattern is malformed or repeated.
Result<RuleTable> LyravineRules();

void AddAccountRules(RuleTable& table);      // users, follows, support, notifications, settings
void AddCatalogueRules(RuleTable& table);    // songs, albums, playlists, library, charts, merch
void AddCommunityRules(RuleTable& table);    // community profiles, swipes, matches, chats, beats
void AddPartyRules(RuleTable& table);        // listening parties, tickets, stage
void AddInnerCircleRules(RuleTable& table);  // the premium hub, drops, votes, diaries

}  // namespace lyravine::rules
