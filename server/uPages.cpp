/*
 * Builds the server's pages as strings from data that the caller has already loaded; nothing here
 * reads the database. Each page starts with Head, which opens the document, and ends with Foot,
 * which closes it. The small helpers fall into two kinds: VersionName, ResultText and FaultText
 * give plain text that must be escaped where it is put into a page, while VersionLink, MatchRows
 * and the cell helpers give finished HTML that must not be escaped again.
 */
#include "server/uPages.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tournament/uHtmlReport.h"

namespace {

constexpr const char* Style = R"(
body { font-family: sans-serif; margin: 24px; color: #222; background: #fff; max-width: 1100px; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }
table { border-collapse: collapse; }
th, td { padding: 4px 10px; border-bottom: 1px solid #ddd; text-align: right; }
th.l, td.l { text-align: left; }
a { color: #1f5fa8; }
.retired { color: #888; }
svg text { font-family: sans-serif; font-size: 12px; fill: #222; }
)";

// Title is escaped here for both of its places, so callers pass it as plain text; escaping it
// before would show the entities to the reader.
std::string Head(const std::string& Title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         HtmlEscaped(Title) + "</title>\n<style>" + Style + "</style>\n</head>\n<body>\n" +
         "<p><a href=\"/\">Leaderboard</a></p>\n<h1>" + HtmlEscaped(Title) + "</h1>\n";
}

constexpr const char* Foot = "</body>\n</html>\n";

std::string VersionName(const TVersion& Version) {
  return Version.Name + " v" + std::to_string(Version.Number);
}

// The link goes by the version's id, so versions that share a name still lead to their own pages.
std::string VersionLink(const TVersion& Version) {
  return "<a href=\"/players/" + std::to_string(Version.Id) + "\">" +
         HtmlEscaped(VersionName(Version)) + "</a>";
}

// Both branches give two cells, so a row without a rating still lines up with the headings.
std::string RatingCells(const TStanding& Standing) {
  if (!Standing.Rating) return "<td>-</td><td>-</td>";
  return "<td>" + std::to_string(std::lround(Standing.Rating->Value)) + "</td><td>" +
         std::to_string(std::lround(Standing.Rating->Low)) + " to " +
         std::to_string(std::lround(Standing.Rating->High)) + "</td>";
}

// Only numbers are written here, so nothing needs escaping.
std::string RecordCells(const TStanding& Standing) {
  std::ostringstream Out;
  Out << "<td>" << Standing.Played << "</td><td>" << Standing.Won << "</td><td>" << Standing.Drawn
      << "</td><td>" << Standing.Lost << "</td><td>" << Standing.Faults << "</td>";
  return Out.str();
}

// Seven headings: the first five for RecordCells, the last two for RatingCells. A row must call
// the two in that order, and a new column needs a change in both places.
constexpr const char* RecordHeads =
    "<th>played</th><th>won</th><th>drawn</th><th>lost</th><th>faults</th><th>rating</th>"
    "<th>95% interval</th>";

// Meant for finished matches. A winner of 2 with outcome round_limit and 50 rounds reads "rusher
// v2 won (round limit) after 50 rounds" when team 2 is rusher v2.
std::string ResultText(const TMatchView& Match) {
  // Matches without a result are answered first; further down, a winner of 0 would make them
  // draws.
  if (Match.Outcome == "error") return "not played: " + Match.Error;
  if (Match.Outcome == "placement_failed") return "no result: the armies could not be placed";
  std::string Text = Match.Winner == 0
                         ? "draw"
                         : VersionName(Match.Winner == 1 ? Match.Team1 : Match.Team2) + " won";
  if (Match.Outcome == "forfeit") Text += " (forfeit)";
  if (Match.Outcome == "round_limit") Text += " (round limit)";
  return Text + " after " + std::to_string(Match.Rounds) + " rounds";
}

// An empty list would still give the heading row, so PlayerPage checks for that before it calls
// this.
std::string MatchRows(const std::vector<TMatchView>& Matches) {
  std::ostringstream Out;
  Out << "<table>\n<tr><th>match</th><th class=\"l\">team 1</th><th class=\"l\">team 2</th>"
         "<th class=\"l\">map</th><th class=\"l\">armies</th><th class=\"l\">result</th>"
         "<th class=\"l\">fault</th></tr>\n";
  for (const TMatchView& Match : Matches)
    Out << "<tr><td><a href=\"/matches/" << Match.Id << "\">" << Match.Id
        << "</a></td><td class=\"l\">" << VersionLink(Match.Team1) << "</td><td class=\"l\">"
        << VersionLink(Match.Team2) << "</td><td class=\"l\">" << HtmlEscaped(Match.Map)
        << "</td><td class=\"l\">" << HtmlEscaped(Match.Army1 + " against " + Match.Army2)
        << "</td><td class=\"l\">" << HtmlEscaped(ResultText(Match)) << "</td><td class=\"l\">"
        << HtmlEscaped(FaultText(Match)) << "</td></tr>\n";
  Out << "</table>\n";
  return Out.str();
}

}  // namespace

std::string FaultText(const TMatchView& Match) {
  if (Match.Fault.empty()) return "";
  // The last argument turns exceptions off: text that is not valid JSON gives a discarded value,
  // which is not an object, and the page goes without a fault instead of failing.
  const nlohmann::json Fault = nlohmann::json::parse(Match.Fault, nullptr, false);
  if (!Fault.is_object()) return "";
  const int Team = Fault.value("team", 0);
  std::string Text = "team " + std::to_string(Team);
  // Any other number stays without a name, because there is no version to look up for it.
  if (Team == 1 || Team == 2)
    Text += " (" + VersionName(Team == 1 ? Match.Team1 : Match.Team2) + ")";
  // The entry and the round are left out when the record lacks them: team 2 with only the reason
  // "crashed" gives "team 2 (rusher v2): crashed".
  const std::string Entry = Fault.value("entry", "");
  if (!Entry.empty()) Text += " in " + Entry;
  if (Fault.contains("round") && Fault["round"].is_number_integer())
    Text += ", round " + std::to_string(Fault["round"].get<int>());
  return Text + ": " + Fault.value("reason", std::string("a fault"));
}

std::string LeaderboardPage(const TLeaderboard& Board) {
  std::ostringstream Out;
  // Collects the current versions for the chart while the table is written, so both show the same
  // players in the same order. Only its Players are filled.
  TStandings Current;
  Out << Head("Leaderboard")
      << "<p>Every current version of each player, best first. Ratings: Bradley-Terry on the Elo "
         "scale around 1500, with 95% intervals, from every match played.</p>\n<table>\n<tr><th>#"
         "</th><th class=\"l\">player</th><th class=\"l\">author</th><th>version</th>"
      << RecordHeads << "</tr>\n";
  int Place = 0;
  for (const TBoardEntry& Entry : Board.Entries) {
    // Skipped before the place is counted, so the numbers have no gaps: with the second of three
    // entries retired, the other two get places 1 and 2.
    if (Entry.Version.Retired) continue;
    // A copy, since the board is const and the chart needs a name that includes the version
    // number, which the table has in a column of its own.
    TStanding Shown = Entry.Standing;
    Shown.Name = VersionName(Entry.Version);
    Current.Players.push_back(Shown);
    Out << "<tr><td>" << ++Place << "</td><td class=\"l\"><a href=\"/players/" << Entry.Version.Id
        << "\">" << HtmlEscaped(Entry.Version.Name) << "</a></td><td class=\"l\">"
        << HtmlEscaped(Entry.Version.Author) << "</td><td>" << Entry.Version.Number << "</td>"
        << RecordCells(Entry.Standing) << RatingCells(Entry.Standing) << "</tr>\n";
  }
  Out << "</table>\n";
  if (!Current.Players.empty()) Out << "<h2>Ratings</h2>\n" << RatingBarsSvg(Current);
  Out << Foot;
  return Out.str();
}

// The caller chooses what is listed: Versions and Matches are shown in the order given and are not
// checked against Shown.
std::string PlayerPage(const TLeaderboard& Board, const std::vector<TVersion>& Versions,
                       const TVersion& Shown, const std::vector<TMatchView>& Matches) {
  std::ostringstream Out;
  Out << Head(VersionName(Shown)) << "<p>By " << HtmlEscaped(Shown.Author) << ". "
      << (Shown.Retired ? "This version is retired: a newer one plays in its place."
                        : "This is the current version.")
      << "</p>\n<h2>Versions</h2>\n<table>\n<tr><th class=\"l\">version</th><th class=\"l\">"
         "file (SHA-256)</th>"
      << RecordHeads << "</tr>\n";
  for (const TVersion& Version : Versions) {
    // Find gives null for a version the board does not hold, for example one added after the board
    // was computed. It then gets an empty standing, and its rating shows as dashes.
    const TBoardEntry* Entry = Board.Find(Version.Id);
    const TStanding Standing = Entry ? Entry->Standing : TStanding{};
    // The first 16 characters of the hash are enough to tell files apart by eye; substr takes a
    // shorter hash whole.
    Out << "<tr" << (Version.Retired ? " class=\"retired\"" : "") << "><td class=\"l\">"
        << VersionLink(Version) << (Version.Retired ? " (retired)" : "") << "</td><td class=\"l\">"
        << HtmlEscaped(Version.Hash.substr(0, 16)) << "</td>" << RecordCells(Standing)
        << RatingCells(Standing) << "</tr>\n";
  }
  Out << "</table>\n<h2>Matches of " << HtmlEscaped(VersionName(Shown)) << "</h2>\n"
      << (Matches.empty() ? "<p>None played yet.</p>\n" : MatchRows(Matches)) << Foot;
  return Out.str();
}

std::string MatchPage(const TMatchView& Match) {
  std::ostringstream Out;
  // The state is checked before ResultText is asked, because a match that is waiting or was put
  // back in the queue has no outcome and would read as a draw.
  Out << Head("Match " + std::to_string(Match.Id)) << "<p>" << VersionLink(Match.Team1)
      << " (team 1, " << HtmlEscaped(Match.Army1) << ") against " << VersionLink(Match.Team2)
      << " (team 2, " << HtmlEscaped(Match.Army2) << ") on the map " << HtmlEscaped(Match.Map)
      << ".</p>\n<p>" << HtmlEscaped(Match.State == "done" ? ResultText(Match) : "Not played yet.")
      << "</p>\n";
  // FaultText gives an empty string both for no fault and for a record it cannot read, and the
  // line is then left out.
  if (const std::string Fault = FaultText(Match); !Fault.empty())
    Out << "<p>Fault: " << HtmlEscaped(Fault) << "</p>\n";
  if (!Match.Machine.empty()) Out << "<p>Played on " << HtmlEscaped(Match.Machine) << ".</p>\n";
  // Without a stored replay, or after it was pruned, the links and the viewer are left out
  // together, so the page does not point at something that is gone. The match id is a number and
  // goes into the addresses as it is.
  if (Match.HasReplay)
    Out << "<p><a id=\"watch\" href=\"/matches/" << Match.Id
        << "/view\">Watch the replay</a> in a page of its own, or take <a id=\"replay\" "
           "href=\"/api/matches/"
        << Match.Id << "/replay\">the replay file</a> (JSON Lines, for arena-replay).</p>\n"
        << "<iframe id=\"viewer\" title=\"The replay\" src=\"/matches/" << Match.Id
        << "/view\" width=\"1100\" height=\"760\"></iframe>\n";
  Out << Foot;
  return Out.str();
}

// What is plain text and is escaped here. This gives only the page; the response's status is for
// the caller to set.
std::string NotFoundPage(const std::string& What) {
  return Head("Not found") + "<p>" + HtmlEscaped(What) + "</p>\n" + Foot;
}
