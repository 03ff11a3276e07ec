/*
 * Turns a match's result into the JSON object that arena-run prints, with ordered_json so that the
 * keys come out in the order they are set here.
 */
#include "host/uRunReport.h"

#include <nlohmann/json.hpp>

namespace {

const char* OutcomeName(TMatchOutcome Outcome) {
  // Without a default case a compiler can warn when an outcome is added and not named; the line
  // after the switch answers for a value outside these cases.
  switch (Outcome) {
    case TMatchOutcome::Finished:
      return "finished";
    case TMatchOutcome::RoundLimit:
      return "round_limit";
    case TMatchOutcome::PlacementFailed:
      return "placement_failed";
    case TMatchOutcome::Forfeit:
      return "forfeit";
  }
  return "unknown";
}

// Row r of the seats plays team r + 1.
nlohmann::ordered_json PlayersByTeam(const std::vector<std::string>& Players) {
  // Starts as an object, since a value that is never assigned to would print as null, not {}, when
  // there are no players.
  nlohmann::ordered_json ByTeam = nlohmann::ordered_json::object();
  for (size_t Row = 0; Row < Players.size(); ++Row)
    ByTeam[std::to_string(Row + 1)] = Players[Row];
  return ByTeam;
}

}  // namespace

nlohmann::ordered_json MatchSummary(const TMatchResult& Result) {
  nlohmann::ordered_json Living = nlohmann::ordered_json::object();
  for (const auto& [Team, Count] : Result.Living)
    Living[std::to_string(Team)] = Count;
  nlohmann::ordered_json Summary = {
      {"rounds", Result.Rounds},
      {"outcome", OutcomeName(Result.Outcome)},
      {"winner", Result.Winner},
      {"living", Living},
      {"records", Result.Records},
      {"caption", Result.Caption.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(Result.Caption)},
      {"players", PlayersByTeam(Result.Players)},
  };
  // Without a fault the key is absent, while an empty caption stays in as null.
  if (Result.Fault) Summary["fault"] = FaultReport(*Result.Fault);
  return Summary;
}

nlohmann::ordered_json FaultReport(const TFault& Fault) {
  return {
      {"team", Fault.Team},   {"player", Fault.Player}, {"entry", EntryName(Fault.Entry)},
      {"round", Fault.Round}, {"reason", Fault.Reason},
  };
}
