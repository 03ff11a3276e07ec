/*
 * Renders finished standings as aligned text and as JSON. Nothing is sorted or counted again here:
 * rows, columns and names follow the order of Players, on which the matrix indices depend. The
 * text shows ratings as whole numbers and a missing one as a dash, while the JSON keeps tenths and
 * null.
 */
#include "tournament/uStandingsOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Goes through ten times the value: 1512.34 becomes 15123.4, then 15123, then 1512.3.
double Tenths(double Value) {
  return std::round(Value * 10) / 10;
}

std::string Fixed(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.0f", Value);
  return Text;
}

// Left-aligned columns, two blanks apart, each as wide as its widest cell.
std::string Columns(const std::vector<std::vector<std::string>>& Rows) {
  std::vector<size_t> Widths;
  for (const auto& Row : Rows)
    for (size_t I = 0; I < Row.size(); ++I) {
      // Rows may differ in length; a longer one adds its columns here.
      if (Widths.size() <= I) Widths.push_back(0);
      Widths[I] = std::max(Widths[I], Row[I].size());
    }
  std::ostringstream Out;
  for (const auto& Row : Rows) {
    std::string Line;
    // The last cell of a row gets no padding, so lines do not end in blanks. Otherwise a cell of 3
    // in a column of 6 is followed by 3 + 2 blanks; the subtraction cannot wrap below zero, as
    // Widths holds the maximum.
    for (size_t I = 0; I < Row.size(); ++I)
      Line += Row[I] + std::string(I + 1 < Row.size() ? Widths[I] - Row[I].size() + 2 : 0, ' ');
    Out << Line << '\n';
  }
  return Out.str();
}

}  // namespace

std::string PointsText(double Points) {
  char Text[32];
  // Scores are sums of halves, so one decimal shows them exactly, and whole ones go without it.
  std::snprintf(Text, sizeof Text, Points == std::floor(Points) ? "%.0f" : "%.1f", Points);
  return Text;
}

std::string StandingsTable(const TStandings& Standings) {
  std::vector<std::vector<std::string>> Rows = {{"#", "player", "played", "won", "drawn", "lost",
                                                 "faults", "errors", "score", "rating",
                                                 "95% interval"}};
  for (size_t I = 0; I < Standings.Players.size(); ++I) {
    const TStanding& Player = Standings.Players[I];
    const auto& Rating = Player.Rating;
    Rows.push_back({std::to_string(I + 1), Player.Name, std::to_string(Player.Played),
                    std::to_string(Player.Won), std::to_string(Player.Drawn),
                    std::to_string(Player.Lost), std::to_string(Player.Faults),
                    std::to_string(Player.Errors), PointsText(Player.Score),
                    Rating ? Fixed(Rating->Value) : "-",
                    Rating ? Fixed(Rating->Low) + " to " + Fixed(Rating->High) : "-"});
  }
  // The corner cell heads the column of row names, so that the header and each row have one cell
  // more than there are players.
  std::vector<std::vector<std::string>> Matrix = {{"score against"}};
  for (const TStanding& Player : Standings.Players)
    Matrix.front().push_back(Player.Name);
  for (size_t I = 0; I < Standings.Players.size(); ++I) {
    Matrix.push_back({Standings.Players[I].Name});
    // A dash marks the diagonal and pairs that never met, which "0/0" would make look like a
    // result; 2.5 points of 4 games read "2.5/4".
    for (size_t J = 0; J < Standings.Players.size(); ++J)
      Matrix.back().push_back(I == J || Standings.Games[I][J] == 0
                                  ? "-"
                                  : PointsText(Standings.Points[I][J]) + "/" +
                                        PointsText(Standings.Games[I][J]));
  }
  std::string Text = Columns(Rows) + "\n" + Columns(Matrix);
  Text += "\n" + std::to_string(Standings.Counted) + " matches counted";
  // The three counts from here on are mentioned only when they are not zero; the matches counted
  // are given even at 0.
  if (Standings.Void) Text += ", " + std::to_string(Standings.Void) + " without a result";
  if (Standings.Errors)
    Text += ", " + std::to_string(Standings.Errors) + " could not be played (tried again next run)";
  if (Standings.Failed)
    Text +=
        ", " + std::to_string(Standings.Failed) + " could not be played twice (not tried again)";
  return Text + "\n";
}

nlohmann::ordered_json StandingsJson(const TStandings& Standings) {
  nlohmann::ordered_json Players = nlohmann::ordered_json::array();
  nlohmann::ordered_json Names = nlohmann::ordered_json::array();
  for (const TStanding& Player : Standings.Players) {
    // Takes a pointer to a member so that one test for a missing rating serves all three numbers.
    // Both branches are spelled as JSON values because the conditional operator needs a common
    // type for a number and a null.
    const auto Rated = [&](double TRating::*Field) {
      return Player.Rating ? nlohmann::ordered_json(Tenths(*Player.Rating.*Field))
                           : nlohmann::ordered_json(nullptr);
    };
    // A braced list of pairs that each begin with a string becomes a JSON object, and ordered_json
    // keeps its keys in the order written. The score goes out unrounded, unlike the ratings.
    Players.push_back({{"name", Player.Name},
                       {"file", Player.Entrant.File},
                       {"hash", Player.Entrant.Hash},
                       {"played", Player.Played},
                       {"won", Player.Won},
                       {"drawn", Player.Drawn},
                       {"lost", Player.Lost},
                       {"faults", Player.Faults},
                       {"errors", Player.Errors},
                       {"score", Player.Score},
                       {"rating", Rated(&TRating::Value)},
                       {"low", Rated(&TRating::Low)},
                       {"high", Rated(&TRating::High)}});
    Names.push_back(Player.Name);
  }
  // The matrix carries its own list of names, so it can be read without the players' entries:
  // points[i][j] is what names[i] scored against names[j]. Pairs that never met are 0 in both
  // tables here, so games tells them from a score of nothing.
  return {
      {"players", Players},
      {"matrix", {{"players", Names}, {"points", Standings.Points}, {"games", Standings.Games}}},
      {"matches", Standings.Counted},
      {"void", Standings.Void},
      {"errors", Standings.Errors},
      {"failed", Standings.Failed}};
}
