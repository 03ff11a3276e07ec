// The standings as one self-contained HTML page: the table, the ratings as bars with their
// intervals and the score matrix as a coloured grid, drawn in inline SVG. The page loads
// nothing: no script, no style sheet, no font, no picture from anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/uHtmlText.h"
#include "tournament/uStandings.h"

// What the report tells besides the standings: the event, and every match with its result and,
// where its replay was kept, the address of its replay page.
struct TReportEvent {
  std::string Name = "Tournament";  // --name
  std::string Date;                 // the day the report was made, "2026-12-18"
  std::vector<TStoredEntrant> Entrants;
  std::vector<TStoredMatch> Matches;
  std::vector<std::string> PageLinks;  // as Matches; empty where there is no page
};

// The standings, and with an event its name and date, the maps and armies played, the
// standings on each map, and the list of matches.
std::string HtmlReport(const TStandings& Standings, const TReportEvent& Event = {});

// A match's result for people: "tactician wins", "draw at the round limit", "rusher wins:
// crash forfeits", "not played: ...".
std::string MatchResultText(const TMatchRecord& Record);
// The fault of a match for people, "team 1 in Proceed2, round 3: killed by signal SIGSEGV";
// empty without one.
std::string MatchFaultText(const TMatchRecord& Record);

// Today's date in UTC, "2026-12-18".
std::string TodayUtc();

// The ratings as inline SVG: a row a player, a bar up to the rating and a whisker across its
// interval, on a common axis.
std::string RatingBarsSvg(const TStandings& Standings);

// The colour of a score-matrix cell, from red for nothing scored through yellow for half to
// green for everything, as red, green and blue.
std::array<uint8_t, 3> ScoreColour(double Fraction);
