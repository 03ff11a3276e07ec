/*
 * Builds the tournament report as one HTML page with its style and SVG charts inline. HtmlReport
 * writes the sections in order: the standings table, rating bars and score matrix come from the
 * computed standings, while the played maps, the tables for each map and the match list come from
 * the event's stored matches. The helpers return finished markup and escape the names and texts
 * they insert, so their results go into the page without further escaping. The standings and the
 * event arrive separately and must describe the same database for the sections to agree.
 */
#include "tournament/uHtmlReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>

#include "base/uJsonText.h"
#include "base/uVisibleText.h"
#include "tournament/uStandingsOutput.h"

namespace {

// The two ends and the middle of the colour scale that ScoreColour blends between; the page's text
// calls them red, yellow and green, so a change here must be made there too.
constexpr std::array<uint8_t, 3> Lost = {0xd7, 0x30, 0x27};
constexpr std::array<uint8_t, 3> Even = {0xfe, 0xe0, 0x8b};
constexpr std::array<uint8_t, 3> Won = {0x1a, 0x98, 0x50};

// Numbers align right and the second column, the player's name, left. The rule for the matches
// table comes later because that table is mostly text.
constexpr const char* Style = R"(
body { font-family: sans-serif; margin: 24px; color: #222; background: #fff; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }
table { border-collapse: collapse; }
th, td { padding: 4px 10px; border-bottom: 1px solid #ddd; text-align: right; }
th:nth-child(2), td:nth-child(2) { text-align: left; }
svg text { font-family: sans-serif; font-size: 12px; fill: #222; }
table.matches td, table.matches th { text-align: left; }
p.date { color: #555; }
)";

// Eight bytes hold '#', six hex digits and the closing zero exactly.
std::string Hex(const std::array<uint8_t, 3>& Colour) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%02x%02x%02x", Colour[0], Colour[1], Colour[2]);
  return Text;
}

std::string Number(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.1f", Value);
  return Text;
}

std::string Table(const TStandings& Standings) {
  std::ostringstream Out;
  Out << "<table>\n<tr><th>#</th><th>player</th><th>played</th><th>won</th><th>drawn</th>"
         "<th>lost</th><th>faults</th><th>errors</th><th>score</th><th>rating</th>"
         "<th>95% interval</th></tr>\n";
  for (size_t I = 0; I < Standings.Players.size(); ++I) {
    const TStanding& Player = Standings.Players[I];
    Out << "<tr><td>" << I + 1 << "</td><td title=\""
        << HtmlEscaped(VisibleText(Player.Entrant.File)) << "\">" << HtmlEscaped(Player.Name)
        << "</td><td>" << Player.Played << "</td><td>" << Player.Won << "</td><td>" << Player.Drawn
        << "</td><td>" << Player.Lost << "</td><td>" << Player.Faults << "</td><td>"
        << Player.Errors << "</td><td>" << PointsText(Player.Score) << "</td>";
    // A player without a rating still gets two cells, so the row keeps as many columns as the
    // heading.
    if (Player.Rating)
      Out << "<td>" << std::lround(Player.Rating->Value) << "</td><td>"
          << std::lround(Player.Rating->Low) << " to " << std::lround(Player.Rating->High)
          << "</td>";
    else
      Out << "<td>-</td><td>-</td>";
    Out << "</tr>\n";
  }
  Out << "</table>\n";
  return Out.str();
}

// Row player's points against the column player, coloured by the share of the points won.
std::string ScoreGrid(const TStandings& Standings) {
  const size_t N = Standings.Players.size();
  const int Label = 150, Cell = 64, Top = 90;
  std::ostringstream Out;
  Out << "<svg width=\"" << Label + Cell * int(N) + 10 << "\" height=\"" << Top + Cell * int(N) + 10
      << "\" role=\"img\" aria-label=\"score matrix\">\n";
  // Column names are turned by 45 degrees around a point just above the middle of their cell, so
  // that long names do not run into each other as they would side by side.
  for (size_t J = 0; J < N; ++J) {
    const int X = Label + Cell * int(J) + Cell / 2;
    Out << "<text transform=\"translate(" << X << " " << Top - 8 << ") rotate(-45)\">"
        << HtmlEscaped(Standings.Players[J].Name) << "</text>\n";
  }
  for (size_t I = 0; I < N; ++I) {
    const int Y = Top + Cell * int(I);
    Out << "<text x=\"" << Label - 8 << "\" y=\"" << Y + Cell / 2 + 4 << "\" text-anchor=\"end\">"
        << HtmlEscaped(Standings.Players[I].Name) << "</text>\n";
    for (size_t J = 0; J < N; ++J) {
      const int X = Label + Cell * int(J);
      const double Games = Standings.Games[I][J];
      // The diagonal and pairs that never met stay grey. Testing for no games first also keeps the
      // division from dividing by zero.
      const std::string Fill =
          I == J || Games == 0 ? "#f2f2f2" : Hex(ScoreColour(Standings.Points[I][J] / Games));
      Out << "<rect x=\"" << X << "\" y=\"" << Y << "\" width=\"" << Cell << "\" height=\"" << Cell
          << "\" fill=\"" << Fill << "\" stroke=\"#fff\" stroke-width=\"2\"/>\n";
      // Shows points over games, such as 1.5 points out of 2 games, in the form PointsText gives
      // them. Games is a double like the points, so both go through the same function.
      if (I != J && Games > 0)
        Out << "<text x=\"" << X + Cell / 2 << "\" y=\"" << Y + Cell / 2 + 4
            << "\" text-anchor=\"middle\">" << PointsText(Standings.Points[I][J]) << "/"
            << PointsText(Games) << "</text>\n";
    }
  }
  Out << "</svg>\n";
  return Out.str();
}

// Only a finite rating is drawn: anything else would have no place on the axis.
bool Drawable(const std::optional<TRating>& Rating) {
  return Rating && std::isfinite(Rating->Value) && std::isfinite(Rating->Low) &&
         std::isfinite(Rating->High);
}

}  // namespace

// One row a player: a bar up to the rating and a whisker across its interval, on a common axis.
std::string RatingBarsSvg(const TStandings& Standings) {
  // Both ends start at the mean, so the axis has a place even when no player has a drawable
  // rating, and the mean is on it in any case.
  double Low = MeanRating, High = MeanRating;
  for (const TStanding& Player : Standings.Players)
    if (Drawable(Player.Rating)) {
      Low = std::min(Low, Player.Rating->Low);
      High = std::max(High, Player.Rating->High);
    }
  // About ten ticks, in steps of a hundred, however wide the ratings spread.
  const double Step = std::max(1.0, std::ceil((High - Low) / 1000)) * 100;
  // Both ends move outwards to whole steps, and the low end one step further. Intervals from 1380
  // to 1620 give an axis from 1200 to 1700. The extra step keeps High above Low even when both
  // started equal, so that X below does not divide by zero, and it leaves room to the left of the
  // lowest interval.
  Low = std::floor(Low / Step) * Step - Step;
  High = std::ceil(High / Step) * Step;
  const int Label = 150, Plot = 520, RowHeight = 26, Top = 10;
  const int Height = Top + RowHeight * int(Standings.Players.size()) + 30;
  // Maps a rating to a pixel column: on an axis from 1200 to 1700, a rating of 1500 lands at 150 +
  // 300 / 500 * 520 = 462.
  const auto X = [&](double Rating) { return Label + (Rating - Low) / (High - Low) * Plot; };
  std::ostringstream Out;
  Out << "<svg width=\"" << Label + Plot + 20 << "\" height=\"" << Height
      << "\" role=\"img\" aria-label=\"ratings\">\n";
  const int Axis = Top + RowHeight * int(Standings.Players.size()) + 4;
  // The added half lets the last tick through if the repeated additions end a little above High.
  for (double Tick = Low; Tick <= High + 0.5; Tick += Step)
    Out << "<line x1=\"" << Number(X(Tick)) << "\" y1=\"" << Top << "\" x2=\"" << Number(X(Tick))
        << "\" y2=\"" << Axis << "\" stroke=\"#e4e4e4\"/><text x=\"" << Number(X(Tick)) << "\" y=\""
        << Axis + 16 << "\" text-anchor=\"middle\">" << std::lround(Tick) << "</text>\n";
  for (size_t I = 0; I < Standings.Players.size(); ++I) {
    const TStanding& Player = Standings.Players[I];
    const int Y = Top + RowHeight * int(I);
    Out << "<text x=\"" << Label - 8 << "\" y=\"" << Y + 17 << "\" text-anchor=\"end\">"
        << HtmlEscaped(Player.Name) << "</text>\n";
    // The name is already written, so an unrated player keeps the row and has just no bar.
    if (!Drawable(Player.Rating)) continue;
    const TRating& Rating = *Player.Rating;
    const int Middle = Y + 13;
    // The bar starts at Label, which is where X puts Low, so its length shows the distance from
    // the axis start and not from zero.
    Out << "<rect x=\"" << Label << "\" y=\"" << Y + 5 << "\" width=\""
        << Number(X(Rating.Value) - Label) << "\" height=\"16\" fill=\"#4a7ab5\"/>\n"
        << "<line x1=\"" << Number(X(Rating.Low)) << "\" y1=\"" << Middle << "\" x2=\""
        << Number(X(Rating.High)) << "\" y2=\"" << Middle
        << "\" stroke=\"#111\" stroke-width=\"2\"/>\n";
    // Short upright strokes close the whisker at both ends of the interval.
    for (const double End : {Rating.Low, Rating.High})
      Out << "<line x1=\"" << Number(X(End)) << "\" y1=\"" << Middle - 7 << "\" x2=\""
          << Number(X(End)) << "\" y2=\"" << Middle + 7
          << "\" stroke=\"#111\" stroke-width=\"2\"/>\n";
  }
  Out << "</svg>\n";
  return Out.str();
}

// Blends in two halves, from Lost to Even below 0.5 and from Even to Won above it, with T running
// from 0 to 1 within each half. A share of 0.75 gives T = 0.5, halfway between yellow and green:
// 140, 188, 110. A share of exactly 0.5 takes the second half with T = 0, which is Even itself.
std::array<uint8_t, 3> ScoreColour(double Fraction) {
  Fraction = std::clamp(Fraction, 0.0, 1.0);
  const auto& From = Fraction < 0.5 ? Lost : Even;
  const auto& To = Fraction < 0.5 ? Even : Won;
  const double T = Fraction < 0.5 ? Fraction * 2 : Fraction * 2 - 1;
  std::array<uint8_t, 3> Colour;
  for (size_t I = 0; I < 3; ++I)
    Colour[I] = uint8_t(std::lround(From[I] + (To[I] - From[I]) * T));
  return Colour;
}

std::string MatchResultText(const TMatchRecord& Record) {
  const std::string& One = Record.Team1.Name;
  const std::string& Two = Record.Team2.Name;
  // These two outcomes come first because they have no winner to name and would otherwise read as
  // a draw at the end.
  if (Record.Outcome == "error") return "not played: " + Record.Error;
  if (Record.Outcome == "placement_failed") return "no result: the armies could not be placed";
  // A Winner other than 1 or 2 means that nobody won. A forfeit without a winner passes the next
  // test too and ends as a plain "draw".
  const std::string Winner = Record.Winner == 1 ? One : Record.Winner == 2 ? Two : "";
  if (Record.Outcome == "forfeit" && !Winner.empty())
    return Winner + " wins: " + (Record.Winner == 1 ? Two : One) + " forfeits";
  if (!Winner.empty()) return Winner + " wins";
  return Record.Outcome == "round_limit" ? "draw at the round limit" : "draw";
}

// The fault is stored as the text of a JSON object. For team 2, entry "Move", round 7 and reason
// "timeout" the answer is "team 2 in Move, round 7: timeout". JSON of another kind is shown as it
// was stored.
std::string MatchFaultText(const TMatchRecord& Record) {
  if (Record.Fault.empty()) return "";
  const nlohmann::json Fault = ParsedJson(Record.Fault);
  if (!Fault.is_object()) return Record.Fault;
  // Strings come out without their quotes and other values as JSON text. A missing field becomes
  // empty text, so an incomplete fault still gives a line.
  const auto Text = [&](const char* Name) {
    const auto Found = Fault.find(Name);
    return Found == Fault.end() ? std::string()
           : Found->is_string() ? Found->get<std::string>()
                                : JsonText(*Found);
  };
  return "team " + Text("team") + " in " + Text("entry") + ", round " + Text("round") + ": " +
         Text("reason");
}

std::string TodayUtc() {
  const std::time_t Now = std::time(nullptr);
  // gmtime_r fills the caller's own struct, where gmtime would share one between threads. The date
  // does not depend on the machine's time zone.
  std::tm Utc{};
  gmtime_r(&Now, &Utc);
  char Text[16];
  std::strftime(Text, sizeof Text, "%Y-%m-%d", &Utc);
  return Text;
}

namespace {

// The set has already sorted the items and dropped repeats, so a map played in a hundred matches
// is named once.
std::string JoinedSet(const std::set<std::string>& Items) {
  std::string Text;
  for (const std::string& Item : Items)
    Text += (Text.empty() ? "" : ", ") + Item;
  return Text;
}

// The maps and the army pairs played, in the order of their names.
std::string Played(const TReportEvent& Event) {
  std::set<std::string> Maps, Armies;
  for (const TStoredMatch& Match : Event.Matches) {
    Maps.insert(Match.Record.Map);
    // The sides count: the same two armies with the teams swapped make a second entry.
    Armies.insert(Match.Record.Army1 + " against " + Match.Record.Army2);
  }
  return "<p>Maps played: " + HtmlEscaped(JoinedSet(Maps)) + ". Armies played (soldiers, " +
         "tanks, artillery of team 1 against team 2): " + HtmlEscaped(JoinedSet(Armies)) +
         ".</p>\n";
}

std::string MapTables(const TReportEvent& Event) {
  std::set<std::string> Maps;
  for (const TStoredMatch& Match : Event.Matches)
    Maps.insert(Match.Record.Map);
  std::ostringstream Out;
  Out << "<h2>On each map</h2>\n";
  for (const std::string& Map : Maps) {
    // Each map's matches are copied out and ranked afresh, so a player's place here can differ
    // from the overall one. All entrants are passed along, not just those who played on this map.
    // The work grows with maps times matches.
    std::vector<TStoredMatch> OnMap;
    for (const TStoredMatch& Match : Event.Matches)
      if (Match.Record.Map == Map) OnMap.push_back(Match);
    const TStandings Standings = ComputeStandings(Event.Entrants, OnMap);
    Out << "<h3>" << HtmlEscaped(Map) << "</h3>\n<table class=\"map\">\n<tr><th>#</th>"
        << "<th>player</th><th>played</th><th>won</th><th>drawn</th><th>lost</th>"
        << "<th>faults</th><th>errors</th><th>score</th></tr>\n";
    for (size_t I = 0; I < Standings.Players.size(); ++I) {
      const TStanding& Player = Standings.Players[I];
      Out << "<tr><td>" << I + 1 << "</td><td>" << HtmlEscaped(Player.Name) << "</td><td>"
          << Player.Played << "</td><td>" << Player.Won << "</td><td>" << Player.Drawn
          << "</td><td>" << Player.Lost << "</td><td>" << Player.Faults << "</td><td>"
          << Player.Errors << "</td><td>" << PointsText(Player.Score) << "</td></tr>\n";
    }
    Out << "</table>\n";
  }
  return Out.str();
}

std::string MatchList(const TReportEvent& Event) {
  std::ostringstream Out;
  Out << "<h2>Matches</h2>\n<table class=\"matches\">\n<tr><th>#</th><th>team 1</th>"
      << "<th>team 2</th><th>armies</th><th>map</th><th>result</th><th>rounds</th>"
      << "<th>fault</th><th>replay</th></tr>\n";
  for (size_t I = 0; I < Event.Matches.size(); ++I) {
    const TMatchRecord& Record = Event.Matches[I].Record;
    // Links belong to matches by position, so Event.Matches must keep the order it had when the
    // pages were written. A missing or empty link leaves the replay cell blank.
    const std::string Link = I < Event.PageLinks.size() ? Event.PageLinks[I] : "";
    Out << "<tr><td>" << I + 1 << "</td><td>" << HtmlEscaped(VisibleText(Record.Team1.Name))
        << "</td><td>" << HtmlEscaped(VisibleText(Record.Team2.Name)) << "</td><td>"
        << HtmlEscaped(Record.Army1 + " against " + Record.Army2) << "</td><td>"
        << HtmlEscaped(Record.Map) << "</td><td>"
        << HtmlEscaped(VisibleText(MatchResultText(Record))) << "</td><td>" << Record.Rounds
        << "</td><td>" << HtmlEscaped(VisibleText(MatchFaultText(Record))) << "</td><td>";
    if (!Link.empty()) Out << "<a class=\"replay\" href=\"" << HtmlEscaped(Link) << "\">watch</a>";
    Out << "</td></tr>\n";
  }
  Out << "</table>\n";
  return Out.str();
}

}  // namespace

std::string HtmlReport(const TStandings& Standings, const TReportEvent& Event) {
  // Without a date the title is the name alone, with no comma left hanging, and the date paragraph
  // below is left out as well.
  const std::string Title = Event.Name + (Event.Date.empty() ? "" : ", " + Event.Date);
  std::ostringstream Out;
  Out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << HtmlEscaped(Title) << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n<h1>"
      << HtmlEscaped(Event.Name) << "</h1>\n";
  if (!Event.Date.empty()) Out << "<p class=\"date\">" << HtmlEscaped(Event.Date) << "</p>\n";
  if (!Event.Matches.empty()) Out << Played(Event);
  Out << "<h2>Standings</h2>\n<p>" << Standings.Counted << " matches counted";
  // Each of these counts is mentioned just when it is above zero, so a tournament without trouble
  // reads as one short sentence.
  if (Standings.Void) Out << ", " << Standings.Void << " without a result";
  if (Standings.Errors)
    Out << ", " << Standings.Errors << " could not be played (tried again next run)";
  if (Standings.Failed)
    Out << ", " << Standings.Failed << " could not be played twice (not tried again; their "
        << "players' errors)";
  Out << ". A win scores 1, a draw 1/2. Ratings: Bradley-Terry, fitted by maximum likelihood, "
         "on the Elo scale with the players' mean at 1500, with 95% intervals.</p>\n"
      << Table(Standings) << "<h2>Ratings</h2>\n"
      << RatingBarsSvg(Standings)
      << "<h2>Score matrix</h2>\n<p>What the row's player scored against the column's, of how "
         "many games: green won everything, yellow half, red nothing.</p>\n"
      << ScoreGrid(Standings);
  // An event without matches leaves out these sections and the list of maps near the top, so the
  // report can also be made from standings alone.
  if (!Event.Matches.empty()) Out << MapTables(Event) << MatchList(Event);
  Out << "</body>\n</html>\n";
  return Out.str();
}
