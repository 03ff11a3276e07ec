/*
 * Turns matches into shell command lines, and takes the result files those commands leave back
 * into the database. PlanLines names each job's result file by MatchKey and quotes word by word,
 * so that one match stays one line. ImportResults goes through the files in sorted order and
 * stores a record only after Refusal has found nothing against it. A file that fails becomes an
 * entry in Problems, and the loop goes on with the next.
 */
#include "tournament/uPlanImport.h"

#include <algorithm>
#include <sstream>

#include "base/uVisibleText.h"
#include "tournament/uResultSignature.h"

std::string ShellQuoted(const std::string& Word) {
  // all_of is true of an empty word, so emptiness is tested apart: unquoted, an empty word would
  // vanish from the command line and shift the arguments after it. It comes out as ''.
  const bool Plain = !Word.empty() && std::all_of(Word.begin(), Word.end(), [](char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
           std::string_view("_./,:+-").find(C) != std::string_view::npos;
  });
  if (Plain) return Word;
  std::string Quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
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
    // The map is named only when it differs from StandardMap; a job without --map stands for the
    // standard one.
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

std::filesystem::path PlanKeyFile(const std::filesystem::path& PlanFile) {
  // Appended to the whole name, not put in place of the extension: jobs.sh gives jobs.sh.key.
  return PlanFile.string() + ".key";
}

namespace {

std::string EntrantText(const TEntrant& Entrant) {
  return "'" + VisibleText(Entrant.File) + "' (" + Entrant.Hash.substr(0, 12) + ")";
}

// Why Result is no result of a match Db planned, or nothing when it is one; then Result has the
// names Db knows its players by.
std::optional<std::string> Refusal(const TTournamentDb& Db, const std::optional<std::string>& Key,
                                   TResultFile& Result) {
  // A reference, so that the planned names set at the end reach the caller's Result, which is what
  // gets stored.
  TMatchRecord& Record = Result.Record;
  if (!Key) return "the database planned no matches";
  if (Result.Signature.empty()) return "it is not signed";
  if (Record.Team1 == Record.Team2) return "a player against itself";
  for (const auto& [Side, Entrant] : {std::pair{"team 1", Record.Team1}, {"team 2", Record.Team2}})
    if (!Db.Knows(Entrant))
      return std::string(Side) + "'s player " + EntrantText(Entrant) +
             " is no entrant of the tournament";
  const std::optional<TMatchRecord> Planned = Db.PlannedMatch(Record);
  if (!Planned)
    return "no match of " + EntrantText(Record.Team1) + " against " + EntrantText(Record.Team2) +
           " with the armies " + Record.Army1 + " and " + Record.Army2 + " on the map '" +
           VisibleText(Record.Map) + "' was planned";
  if (!Record.Replay.empty() && Record.Replay != Planned->Replay)
    return "the replay file '" + VisibleText(Record.Replay) + "' is not the one planned";
  // The signature is checked against the record as it was read from the file, so the planned names
  // may replace the file's own only after this.
  if (!SignatureMatches(*Key, Record, Result.Signature))
    return "its signature is not one of this database's plans: the result was changed, or "
           "written by a job of another plan";
  Record.Team1 = Planned->Team1;
  Record.Team2 = Planned->Team2;
  return std::nullopt;
}

}  // namespace

TImportCount ImportResults(TTournamentDb& Db, const std::filesystem::path& Folder) {
  std::error_code Error;
  std::vector<std::filesystem::path> Files;
  // The error code is given to both the opening and each step. A failure in either ends the loop
  // and is raised below, before any result is stored.
  for (std::filesystem::directory_iterator Entry(Folder, Error), End; !Error && Entry != End;
       Entry.increment(Error))
    if (Entry->path().extension() == ".json") Files.push_back(Entry->path());
  if (Error)
    throw ETournamentInput("cannot read the results folder '" + Folder.string() +
                           "': " + Error.message());
  // A directory yields its entries in no fixed order; sorting makes the order of storing and of
  // the problems repeatable.
  std::sort(Files.begin(), Files.end());
  // Without a stored key the files are still read, and Refusal turns each readable one down with
  // that reason.
  const std::optional<std::string> Key = Db.StoredSigningKey();
  TImportCount Count;
  for (const std::filesystem::path& File : Files) {
    TResultFile Result;
    try {
      Result = ReadResultFile(File);
    } catch (const ETournamentInput& Problem) {
      Count.Problems.push_back(Problem.what());
      continue;
    }
    if (const std::optional<std::string> Why = Refusal(Db, Key, Result)) {
      Count.Problems.push_back("the result file '" + File.string() + "': " + *Why);
      continue;
    }
    // The conditional picks the counter itself, not a copy, so the increment lands in Stored or
    // Kept.
    ++(Db.Store(Result.Record) ? Count.Stored : Count.Kept);
  }
  return Count;
}
