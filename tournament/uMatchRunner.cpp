/*
 * Builds arena-run's command lines, runs it as a child process and turns its end into a match
 * record; it also stores such records as result files and reads them back. PlayOne goes through
 * RunnerArguments, RunChild and RecordedRun in that order. The replay path in the record links
 * these steps: it is passed as --log and later tells which half-written copies to remove. Result
 * files hold the record's JSON with a version and perhaps a signature beside its fields. Replay
 * names are derived from the record alone, so the same match gets the same name again.
 */
#include "tournament/uMatchRunner.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "base/uExecutablePath.h"
#include "base/uInputFile.h"
#include "base/uJsonText.h"
#include "base/uReplacedFile.h"
#include "tournament/uResultSignature.h"

std::vector<std::string> RunnerArguments(const TMatchRecord& Record,
                                         const TRunnerSettings& Settings) {
  std::vector<std::string> Arguments = {Settings.ArenaRun.string(), "--team1", Record.Army1,
                                        "--team2", Record.Army2};
  if (Record.Map != StandardMap) Arguments.insert(Arguments.end(), {"--map", Record.Map});
  Arguments.insert(Arguments.end(), Settings.PassOn.begin(), Settings.PassOn.end());
  if (Record.Replay.size()) Arguments.insert(Arguments.end(), {"--log", Record.Replay});
  // The players come last and in this order: the first file plays as team 1, the second as team 2.
  Arguments.insert(Arguments.end(), {Record.Team1.File, Record.Team2.File});
  return Arguments;
}

TChildLimits RunnerLimits(const TRunnerSettings& Settings) {
  TChildLimits Limits;
  Limits.Timeout = Settings.MatchTimeout;
  return Limits;
}

TMatchRecord RecordedRun(TMatchRecord Record, const TChildResult& Run,
                         const TRunnerSettings& Settings) {
  // Only a process that was killed leaves its replay half written.
  if (Run.TimedOut || Run.ExitStatus < 0) RemoveUnfinishedReplay(Record.Replay);
  // Tested before the exit status, so that the error names the timeout and not just the signal
  // that ended the process.
  if (Run.TimedOut) {
    MarkError(Record,
              "arena-run ran longer than the match timeout of " +
                  std::to_string(Settings.MatchTimeout.count()) + " s and was killed",
              Run.Err);
    return Record;
  }
  ReadRunnerReport(Record, Run.ExitStatus, Run.Signal, Run.Out, Run.Err);
  return Record;
}

TMatchRecord PlayOne(TMatchRecord Record, const TRunnerSettings& Settings) {
  // The arguments are built from Record before it is moved into RecordedRun; the two steps must
  // not be merged into one expression.
  const TChildResult Run = RunChild(RunnerArguments(Record, Settings), RunnerLimits(Settings));
  return RecordedRun(std::move(Record), Run, Settings);
}

// Adds neither --map nor --log, so the check leaves no replay of its own. PassOn is included so
// that the player is loaded under the same options as in its matches.
std::vector<std::string> ServeCheckArguments(const TEntrant& Entrant,
                                             const TRunnerSettings& Settings) {
  std::vector<std::string> Arguments = {Settings.ArenaRun.string(), "--team1", "0,0,0", "--team2",
                                        "0,0,0"};
  Arguments.insert(Arguments.end(), Settings.PassOn.begin(), Settings.PassOn.end());
  Arguments.insert(Arguments.end(), {Entrant.File, Entrant.File});
  return Arguments;
}

// Nothing is returned whenever the output does not prove that loading failed, even if the check
// itself ended badly. A fault with entry "load" and reason "no Proceed2" gives "no Proceed2";
// without a reason a general text stands in.
std::optional<std::string> CannotServeReason(const TChildResult& Run) {
  if (Run.ExitStatus == 2) return RefusalReason(Run.Err);
  const nlohmann::json Report = ParsedJson(Run.Out);
  if (!Report.is_object()) return std::nullopt;
  const auto Fault = Report.find("fault");
  // Only a player that never came to play cannot serve; a fault in play is a match's result.
  if (Fault == Report.end() || !Fault->is_object() || Fault->value("entry", "") != "load")
    return std::nullopt;
  return Fault->value("reason", std::string("it cannot be loaded"));
}

void WriteResultFile(const std::filesystem::path& File, const TMatchRecord& Record,
                     const std::string& Key) {
  nlohmann::json Json = RecordToJson(Record);
  Json["format_version"] = ResultFileVersion;
  // The signature is computed from the record, not from the JSON text, so the order of the keys
  // and the spacing do not affect it.
  if (!Key.empty()) Json["signature"] = ResultSignature(Key, Record);
  TReplacedFile Result(File);
  if (Result.Open()) Result.Write(JsonText(Json) + "\n");
  // Success is judged here alone, after opening and writing, and Error() supplies the reason.
  if (!Result.Commit())
    throw ETournamentInput("cannot write the result file '" + File.string() +
                           "': " + Result.Error());
}

// A result is one line of JSON with a fault of at most a few lines.
constexpr size_t MostResultFileBytes = size_t(1) << 20;

TResultFile ReadResultFile(const std::filesystem::path& File) {
  // Alternative 0 holds the content and 1 the reason it could not be read. The limit of 1 << 20 is
  // 1048576 bytes.
  const auto Content = ReadInputFile(File, MostResultFileBytes);
  if (Content.index() == 1)
    throw ETournamentInput("cannot read the result file '" + File.string() +
                           "': " + std::get<1>(Content));
  const nlohmann::json Json = ParsedJson(std::get<0>(Content));
  if (Json.is_discarded())
    throw ETournamentInput("the result file '" + File.string() + "' is no JSON");
  // Files written before the version was recorded are version 0, which reads the same.
  const nlohmann::json* Version =
      Json.is_object() && Json.contains("format_version") ? &Json.at("format_version") : nullptr;
  // Only whole numbers from 0 to 3 pass; 4, -1, 2.5 and "3" are refused. This runs before the
  // fields are read, so a later format is reported as such and not as a wrong field.
  if (Version && !(Version->is_number_unsigned() && *Version <= ResultFileVersion))
    throw ETournamentInput("the result file '" + File.string() + "' is of format version " +
                           Version->dump() + "; this arena-tournament reads versions 0 to " +
                           std::to_string(ResultFileVersion));
  try {
    // JSON that is no object gets this far and is refused by RecordFromJson, which also makes the
    // lookup of the signature below valid.
    TResultFile Result{RecordFromJson(Json), ""};
    const auto Signature = Json.find("signature");
    // A signature that is no text counts as none. It is handed to the caller as read, since no key
    // is known here.
    if (Signature != Json.end() && Signature->is_string()) Result.Signature = *Signature;
    return Result;
  } catch (const ETournamentInput& Error) {
    // Raised again with the file's name in front, as RecordFromJson knows only the field.
    throw ETournamentInput("the result file '" + File.string() + "': " + Error.what());
  }
}

namespace {

// Text that any file system takes in a name: letters, digits, '.', '-' and '_' of ASCII, every
// other byte '_', no dot in front, and no longer than Most.
std::string SafeName(const std::string& Text, size_t Most) {
  std::string Safe;
  for (const char C : Text.substr(0, Most)) {
    const bool Kept = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                      C == '.' || C == '-' || C == '_';
    Safe += Kept ? C : '_';
  }
  // An empty name becomes "_" and ".x" becomes "_.x", so a replay name never starts with a dot and
  // has no empty part.
  if (Safe.empty() || Safe.front() == '.') Safe.insert(0, "_");
  return Safe;
}

std::string ArmyName(const std::string& Army) {
  std::string Name = Army;
  // "4,1,2" becomes "4-1-2". Left to SafeName the commas would turn into '_', which already
  // separates the parts of a replay name.
  std::replace(Name.begin(), Name.end(), ',', '-');
  return SafeName(Name, 20);
}

}  // namespace

// Two players may share a name, or look alike once SafeName has replaced characters. The first 12
// digits of the key tell their matches apart, since it also covers file and hash.
std::string ReplayName(const TMatchRecord& Record) {
  constexpr size_t NameLength = 40;
  return SafeName(Record.Team1.Name, NameLength) + "-t1_vs_" +
         SafeName(Record.Team2.Name, NameLength) + "-t2_" + ArmyName(Record.Army1) + "_vs_" +
         ArmyName(Record.Army2) + "_" + SafeName(Record.Map, NameLength) + "_" +
         MatchKey(Record).substr(0, 12);
}

std::string ReplayFile(const TMatchRecord& Record, const std::filesystem::path& Folder) {
  // An absolute path means the same file whatever the working folder of the process that opens it.
  return std::filesystem::absolute(Folder / (ReplayName(Record) + ".jsonl"))
      .lexically_normal()
      .string();
}

namespace {

// The replay's file name that Name, a file in a replays folder, is the unfinished copy of; empty
// when it is none.
std::string UnfinishedOf(const std::string& Name) {
  // The whole name has to match: "a.jsonl.x7Kq2Z" gives "a.jsonl", while the finished "a.jsonl"
  // gives "" and is never removed.
  static const std::regex Unfinished(R"((.+\.jsonl)\.[A-Za-z0-9]{6})");
  std::smatch Match;
  return std::regex_match(Name, Match, Unfinished) ? Match[1].str() : "";
}

// Removes the unfinished copies in Folder of the replays that Wanted accepts by name.
void RemoveUnfinished(const std::filesystem::path& Folder,
                      const std::function<bool(const std::string& Replay)>& Wanted) {
  // Errors are collected here instead of raised, so a folder that does not exist simply means
  // nothing to remove.
  std::error_code Error;
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End;
       It.increment(Error)) {
    const std::string Replay = UnfinishedOf(It->path().filename().string());
    if (!Replay.empty() && Wanted(Replay) && It->is_regular_file(Error))
      std::filesystem::remove(It->path(), Error);
  }
}

}  // namespace

void RemoveUnfinishedReplay(const std::filesystem::path& File) {
  if (File.empty()) return;
  const std::string Name = File.filename().string();
  // Only copies of this one replay are removed, as other matches may be writing theirs in the same
  // folder at that moment.
  RemoveUnfinished(File.parent_path(), [&](const std::string& Replay) { return Replay == Name; });
}

// Accepts the unfinished copy of every replay, including one still being written, so it must not
// run while an arena-run is writing to Folder.
void RemoveUnfinishedReplays(const std::filesystem::path& Folder) {
  RemoveUnfinished(Folder, [](const std::string&) { return true; });
}

std::filesystem::path ProgramFolder() {
  const std::filesystem::path Folder = ExecutableFolder();
  // If the program's own folder cannot be found, the current folder is used.
  return Folder.empty() ? std::filesystem::current_path() : Folder;
}
