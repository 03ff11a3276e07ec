/*
 * Plays a match in this process and returns its rules, its result and its replay text. The
 * recorder is attached to the unit manager before play and hears of each turn through a driver
 * hook. Once the match is over, it writes the header, the records and the result into a string.
 */
#include "tests/replay/uRecordedReplay.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/uStrToInt.h"
#include "maps/uStandardMap.h"
#include "model/uWarField.h"
#include "replay/uReplayWriter.h"

TRecordedReplay RecordMatch(const std::vector<std::string>& Players, const TArmyCounts& Counts) {
  auto* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  TRecordedReplay Recorded{new TUnitManager(Field), {}, ""};
  TReplayRecorder Recorder(*Recorded.Manager);
  std::vector<TDLLInfo> Table;
  std::vector<std::filesystem::path> Files;
  TReplayMatch Match;
  for (const std::string& Name : Players) {
    Files.push_back(std::string(ARENA_PLAYERS_DIR) + "/" + Name + ".dll");
    Match.Players.push_back(Name + ".dll");
  }
  // Counts is flat, one army after the other: with 3 kinds, box 4 is Armies[1].Counts[1].
  for (size_t Box = 0; Box < Counts.size(); ++Box)
    Match.Armies[Box / ArmyKindCount].Counts[Box % ArmyKindCount] = StrToInt(Counts[Box]);
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  // Table is still empty here and is filled when the driver calls this hook. The hooks hold
  // references to locals, so they must not outlive this call.
  Hooks.LoadPlayers = [&] { LoadDllFiles(Table, Files, {}); };
  Hooks.TurnBegins = [&](int32_t Round, int32_t Team) { Recorder.TurnBegins(Round, Team); };
  Recorded.Result = PlayMatch(*Recorded.Manager, Counts, Table, Hooks);
  std::ostringstream Text;
  Recorder.Write(Text, ReplayHeader(Match, *Field), {{"rounds", Recorded.Result.Rounds}});
  Recorded.Text = Text.str();
  return Recorded;
}
