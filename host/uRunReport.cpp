#include "host/uRunReport.h"

#include <map>
#include <set>

#include "rules/uUnitManager.h"

namespace {

const char* OutcomeName(TMatchOutcome Outcome) {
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

std::map<int32_t, int32_t> LivingByTeam(const TUnitManager& UnitManager) {
  std::map<int32_t, int32_t> Living{{1, 0}, {2, 0}};
  for (const auto& Unit : UnitManager.GetUnitsList())
    if (!Unit->IsDead()) ++Living[Unit->Team()];
  return Living;
}

// Row r of the seats plays team r + 1.
nlohmann::ordered_json PlayersByTeam(const std::vector<std::string>& Players) {
  nlohmann::ordered_json ByTeam = nlohmann::ordered_json::object();
  for (size_t Row = 0; Row < Players.size(); ++Row)
    ByTeam[std::to_string(Row + 1)] = Players[Row];
  return ByTeam;
}

}  // namespace

int32_t Winner(const TMatchResult& Result, const TUnitManager& UnitManager) {
  if (Result.Outcome == TMatchOutcome::PlacementFailed) return 0;
  // The other army wins a forfeit; a fault of a seat beyond the second leaves no winner.
  if (Result.Outcome == TMatchOutcome::Forfeit)
    return Result.Fault && Result.Fault->Team <= 2 ? 3 - Result.Fault->Team : 0;
  std::set<int32_t> Teams;
  for (const auto& [Team, Count] : LivingByTeam(UnitManager))
    if (Count > 0) Teams.insert(Team);
  return Teams.size() == 1 ? *Teams.begin() : 0;
}

nlohmann::ordered_json MatchSummary(const TMatchResult& Result, const TUnitManager& UnitManager) {
  nlohmann::ordered_json Living = nlohmann::ordered_json::object();
  for (const auto& [Team, Count] : LivingByTeam(UnitManager))
    Living[std::to_string(Team)] = Count;
  nlohmann::ordered_json Summary = {
      {"rounds", Result.Rounds},
      {"outcome", OutcomeName(Result.Outcome)},
      {"winner", Winner(Result, UnitManager)},
      {"living", Living},
      {"records", UnitManager.ActionsList().Count()},
      {"caption", Result.Caption.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(Result.Caption)},
      {"players", PlayersByTeam(Result.Players)},
  };
  if (Result.Fault) Summary["fault"] = FaultReport(*Result.Fault);
  return Summary;
}

nlohmann::ordered_json FaultReport(const TFault& Fault) {
  return {
      {"team", Fault.Team},   {"player", Fault.Player}, {"entry", EntryName(Fault.Entry)},
      {"round", Fault.Round}, {"reason", Fault.Reason},
  };
}
