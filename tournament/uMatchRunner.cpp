#include "tournament/uMatchRunner.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/uJsonText.h"
#include "tournament/uChildProcess.h"

std::vector<std::string> RunnerArguments(const TMatchRecord& Record,
                                         const TRunnerSettings& Settings) {
  std::vector<std::string> Arguments = {Settings.ArenaRun.string(), "--team1", Record.Army1,
                                        "--team2", Record.Army2};
  if (Record.Map != StandardMap) Arguments.insert(Arguments.end(), {"--map", Record.Map});
  Arguments.insert(Arguments.end(), Settings.PassOn.begin(), Settings.PassOn.end());
  if (Record.Replay.size()) Arguments.insert(Arguments.end(), {"--log", Record.Replay});
  Arguments.insert(Arguments.end(), {Record.Team1.File, Record.Team2.File});
  return Arguments;
}

TMatchRecord PlayOne(TMatchRecord Record, const TRunnerSettings& Settings) {
  const TChildResult Child = RunChild(RunnerArguments(Record, Settings));
  ReadRunnerReport(Record, Child.ExitStatus, Child.Signal, Child.Out, Child.Err);
  return Record;
}

void WriteResultFile(const std::filesystem::path& File, const TMatchRecord& Record) {
  const std::filesystem::path Temporary = File.string() + ".tmp-" + std::to_string(getpid());
  {
    std::ofstream Stream(Temporary, std::ios::out | std::ios::trunc);
    Stream << JsonText(RecordToJson(Record)) << '\n';
    Stream.flush();
    if (!Stream)
      throw ETournamentInput("cannot write the result file '" + Temporary.string() + "'");
  }
  std::error_code Error;
  std::filesystem::rename(Temporary, File, Error);
  if (Error)
    throw ETournamentInput("cannot write the result file '" + File.string() +
                           "': " + Error.message());
}

TMatchRecord ReadResultFile(const std::filesystem::path& File) {
  std::ifstream Stream(File);
  if (!Stream) throw ETournamentInput("cannot read the result file '" + File.string() + "'");
  const std::string Text{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  const nlohmann::json Json = ParsedJson(Text);
  if (Json.is_discarded())
    throw ETournamentInput("the result file '" + File.string() + "' is no JSON");
  try {
    return RecordFromJson(Json);
  } catch (const ETournamentInput& Error) {
    throw ETournamentInput("the result file '" + File.string() + "': " + Error.what());
  }
}

std::string ReplayFile(const TMatchRecord& Record, const std::filesystem::path& Folder) {
  return std::filesystem::absolute(Folder / (MatchKey(Record) + ".jsonl"))
      .lexically_normal()
      .string();
}

std::filesystem::path ProgramFolder() {
  std::error_code Error;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::filesystem::current_path() : Self.parent_path();
}
