// The server's pages: plain HTML with inline styles and SVG, every name and reason escaped,
// links instead of scripts, so that they work without JavaScript; only the replay viewer on a
// match's page needs it.
#pragma once

#include <string>
#include <vector>

#include "server/uLeaderboard.h"
#include "server/uMatchQueue.h"

std::string LeaderboardPage(const TLeaderboard& Board);

// The player of version Shown: every version of it with its standing, and Shown's matches.
std::string PlayerPage(const TLeaderboard& Board, const std::vector<TVersion>& Versions,
                       const TVersion& Shown, const std::vector<TMatchView>& Matches);

std::string MatchPage(const TMatchView& Match);

std::string NotFoundPage(const std::string& What);

// What a fault record says in words: "team 1 (rusher v2) in Proceed2, round 3: used more than
// 1000 ms of processor time in Proceed2".
std::string FaultText(const TMatchView& Match);
