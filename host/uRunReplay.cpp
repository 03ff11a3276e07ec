#include "host/uRunReplay.h"

#include <sstream>
#include <system_error>

#include "base/uStrToInt.h"

void CheckLogPath(const std::filesystem::path& LogFile,
                  const std::vector<std::filesystem::path>& Players) {
  for (const std::filesystem::path& Player : Players) {
    std::error_code Error;
    if (std::filesystem::equivalent(LogFile, Player, Error))
      throw EUsageError("the log file '" + LogFile.string() + "' is the player file '" +
                        Player.string() + "'");
  }
}

nlohmann::ordered_json RunReplayHeader(const TRunOptions& Options,
                                       const std::vector<std::string>& Players, TWarField& Field) {
  TReplayMatch Match;
  Match.Players = Players;
  for (size_t Box = 0; Box < Options.Counts.size(); ++Box)
    Match.Armies[Box] = StrToInt(Options.Counts[Box]);
  nlohmann::ordered_json Header = ReplayHeader(Match, Field);
  if (Options.Map) Header["map"] = Options.Map->Name;
  return Header;
}

bool WriteReplay(TReplacedFile& File, const TReplayRecorder& Recorder,
                 const nlohmann::ordered_json& Header, const nlohmann::ordered_json& Result) {
  std::ostringstream Text;
  Recorder.Write(Text, Header, Result);
  File.Write(Text.str());
  return File.Commit();
}
