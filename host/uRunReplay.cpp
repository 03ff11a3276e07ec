/*
 * Guards, heads and writes the replay file: an output path is compared with the players' files,
 * the header is built from the run's options, and the finished text is written and committed.
 */
#include "host/uRunReplay.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "protocol/uLineProcess.h"

void CheckOutputPath(const std::string& What, const std::filesystem::path& Output,
                     const std::vector<std::filesystem::path>& Players) {
  std::vector<std::filesystem::path> Files;
  for (const std::filesystem::path& Player : Players) {
    const std::optional<std::vector<std::string>> Command = CommandPlayer(Player.string());
    if (!Command) Files.push_back(Player);
    // Arguments count as well as the program: in "cmd:python3 bot.py" the script bot.py is a
    // player's file too. A word that names no file matches nothing.
    for (const std::string& Word : Command.value_or(std::vector<std::string>{}))
      Files.push_back(Word);
  }
  for (const std::filesystem::path& File : Files) {
    std::error_code Error;
    // Compares the files themselves, so links are seen through. An error gives false, and an
    // output that does not exist yet passes.
    if (std::filesystem::equivalent(Output, File, Error))
      throw EUsageError("the " + What + " '" + Output.string() + "' is the player file '" +
                        File.string() + "'");
  }
}

nlohmann::ordered_json RunReplayHeader(const TRunOptions& Options,
                                       const std::vector<std::string>& Players, TWarField& Field) {
  TReplayMatch Match;
  Match.Players = Players;
  Match.Armies = Options.Armies;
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
