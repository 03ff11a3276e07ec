#include "tournament/uPlanImport.h"

#include <algorithm>
#include <sstream>

#include "base/uVisibleText.h"

std::string ShellQuoted(const std::string& Word) {
  const bool Plain = !Word.empty() && std::all_of(Word.begin(), Word.end(), [](char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
           std::string_view("_./,:+-").find(C) != std::string_view::npos;
  });
  if (Plain) return Word;
  std::string Quoted = "'";
  for (const char C : Word)
    Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

std::string PlanLines(const std::vector<TMatchRecord>& Matches,
                      const std::filesystem::path& Program, const std::filesystem::path& Results,
                      const std::vector<std::string>& PassOn) {
  std::ostringstream Out;
  for (const TMatchRecord& Match : Matches) {
    std::vector<std::string> Words = {
        Program.string(), "match",     "--result", (Results / (MatchKey(Match) + ".json")).string(),
        "--team1",        Match.Army1, "--team2",  Match.Army2};
    if (Match.Map != StandardMap) Words.insert(Words.end(), {"--map", Match.Map});
    Words.insert(Words.end(), PassOn.begin(), PassOn.end());
    if (!Match.Replay.empty()) Words.insert(Words.end(), {"--replay", Match.Replay});
    Words.insert(Words.end(), {Match.Team1.File, Match.Team2.File});
    std::string Line;
    for (const std::string& Word : Words) {
      // Quotes carry any byte but a line feed, which would end the job's line; no control
      // character belongs in a path or an option, so none is planned.
      if (HoldsControlByte(Word))
        throw ETournamentInput("cannot plan a job with a control character in '" +
                               VisibleText(Word) + "'");
      Line += (Line.empty() ? "" : " ") + ShellQuoted(Word);
    }
    Out << Line << '\n';
  }
  return Out.str();
}

TImportCount ImportResults(TTournamentDb& Db, const std::filesystem::path& Folder) {
  std::error_code Error;
  std::vector<std::filesystem::path> Files;
  for (std::filesystem::directory_iterator Entry(Folder, Error), End; !Error && Entry != End;
       Entry.increment(Error))
    if (Entry->path().extension() == ".json") Files.push_back(Entry->path());
  if (Error)
    throw ETournamentInput("cannot read the results folder '" + Folder.string() +
                           "': " + Error.message());
  std::sort(Files.begin(), Files.end());
  TImportCount Count;
  for (const std::filesystem::path& File : Files) {
    TMatchRecord Record;
    try {
      Record = ReadResultFile(File);
    } catch (const ETournamentInput& Problem) {
      Count.Problems.push_back(Problem.what());
      continue;
    }
    ++(Db.Store(Record) ? Count.Stored : Count.Kept);
  }
  return Count;
}
