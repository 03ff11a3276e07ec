/*
 * Turns command-line players into entrants, pairs them into matches, and moves a match's record
 * between a runner's output, JSON and memory. A match starts as a TMatchSpec of two indices;
 * RecordOf copies its players, armies and map into a TMatchRecord, and ReadRunnerReport later
 * fills in the result. RecordToJson and RecordFromJson carry the record out and back, the latter
 * refusing results that contradict themselves. Input that cannot be accepted raises
 * ETournamentInput, whereas a match that broke down stays a record, marked by MarkError. The
 * functions share no state but constant sets of allowed words.
 */
#include "tournament/uMatchRecord.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/uJsonText.h"
#include "tournament/uSha256.h"

namespace {

nlohmann::ordered_json EntrantToJson(const TEntrant& Entrant) {
  return {{"file", Entrant.File}, {"name", Entrant.Name}, {"hash", Entrant.Hash}};
}

// Reads a field that must be there. The library's own type exceptions become ETournamentInput, so
// callers have one exception to catch and the message names the field.
template <typename T>
T Field(const nlohmann::json& Json, const char* Name) {
  const auto Found = Json.find(Name);
  if (Found == Json.end()) throw ETournamentInput(std::string("no \"") + Name + "\"");
  try {
    return Found->get<T>();
  } catch (const nlohmann::json::exception&) {
    throw ETournamentInput(std::string("\"") + Name + "\" has the wrong type");
  }
}

// Absent and null both read as empty, which matches the null that RecordToJson writes for an empty
// text. Another type still raises, so a number is not taken for a missing text.
std::string OptionalText(const nlohmann::json& Json, const char* Name) {
  const auto Found = Json.find(Name);
  if (Found == Json.end() || Found->is_null()) return "";
  if (!Found->is_string()) throw ETournamentInput(std::string("\"") + Name + "\" is no text");
  return Found->get<std::string>();
}

TEntrant EntrantFromJson(const nlohmann::json& Json, const char* Side) {
  const auto Found = Json.find(Side);
  if (Found == Json.end() || !Found->is_object())
    throw ETournamentInput(std::string("no player \"") + Side + "\"");
  TEntrant Entrant{Field<std::string>(*Found, "file"), Field<std::string>(*Found, "name"),
                   Field<std::string>(*Found, "hash")};
  // SHA-256 gives 32 bytes, written as two hex digits each: 64 characters.
  if (Entrant.Hash.size() != 64) throw ETournamentInput("a player's hash is no SHA-256 digest");
  return Entrant;
}

// A match never has more rounds than the rules allow.
constexpr int MostRounds = 1000;

// A whole number from Least to Most.
int Whole(const nlohmann::json& Json, const char* Name, int Least, int Most) {
  const auto Found = Json.find(Name);
  if (Found == Json.end()) throw ETournamentInput(std::string("no \"") + Name + "\"");
  const std::optional<int64_t> Number = JsonInteger(*Found, Least, Most);
  if (!Number)
    throw ETournamentInput(std::string("\"") + Name + "\" is no whole number from " +
                           std::to_string(Least) + " to " + std::to_string(Most));
  // The cast loses nothing, because JsonInteger was given bounds that are themselves ints.
  return int(*Number);
}

// 0 stands for no side: a draw or no result as winner, nobody as the side at fault.
int Side(const nlohmann::json& Json, const char* Name) {
  return Whole(Json, Name, 0, 2);
}

// The sandbox's level as arena-run names it; absent (from before it was named) is unknown.
std::string SandboxLevel(const nlohmann::json& Json) {
  static const std::set<std::string> Levels = {"full", "partial", "none"};
  const std::string Level = OptionalText(Json, "sandbox");
  if (!Level.empty() && !Levels.contains(Level))
    throw ETournamentInput("unknown sandbox level \"" + Level + "\"");
  return Level;
}

const std::set<std::string>& KnownOutcomes() {
  static const std::set<std::string> Outcomes = {"finished", "round_limit", "placement_failed",
                                                 "forfeit", "error"};
  return Outcomes;
}

// The last line of Text that is not empty, without its newline. Trailing newlines are skipped
// first: in "a\nb\n\n" End is 2 and Start is 1, so the result is "b". Text of nothing but newlines
// gives "".
std::string LastLine(const std::string& Text) {
  const size_t End = Text.find_last_not_of("\n");
  if (End == std::string::npos) return "";
  const size_t Start = Text.rfind('\n', End);
  return Text.substr(Start == std::string::npos ? 0 : Start + 1,
                     End - (Start == std::string::npos ? 0 : Start + 1) + 1);
}

}  // namespace

void MarkError(TMatchRecord& Record, const std::string& What, const std::string& Err) {
  Record.Outcome = "error";
  // Whatever was filled in before the failure is wiped, since RecordFromJson refuses an error that
  // has a winner, rounds or a side at fault. Players, armies, map and Replay stay as they are.
  Record.Winner = Record.Rounds = Record.FaultTeam = 0;
  Record.Fault.clear();
  Record.Sandbox.clear();
  const std::string Detail = LastLine(Err);
  // With What "arena-run died of signal 9" and Err ending in "out of memory", Error reads
  // "arena-run died of signal 9: out of memory".
  Record.Error = Detail.empty() ? What : What + ": " + Detail;
}

namespace {

// The side a fault record names, or 0.
int FaultySide(const nlohmann::json& Fault) {
  // The type is tested before the value, so a "team" that is a text or a fraction counts as naming
  // no side instead of raising.
  const auto Team = Fault.find("team");
  return Team != Fault.end() && Team->is_number_integer() && (*Team == 1 || *Team == 2)
             ? Team->get<int>()
             : 0;
}

// A forfeit names the side at fault; a report without it names the winner.
int ForfeitingSide(const nlohmann::json& Report) {
  const auto Fault = Report.find("fault");
  if (Fault != Report.end() && Fault->is_object() && FaultySide(*Fault)) return FaultySide(*Fault);
  const auto Winner = Report.find("winner");
  if (Winner != Report.end() && Winner->is_number_integer() && (*Winner == 1 || *Winner == 2))
    return 3 - Winner->get<int>();
  return 0;
}

// A protocol player, "cmd:PROGRAM ARGS...", is known by its command and by the bytes of every
// file the command names (the program, a script), so that a changed script is a new entrant too.
// Its name is that of the last file named, the script rather than the interpreter.
TEntrant CommandEntrant(const std::string& Argument) {
  std::vector<std::string> Words;
  std::string Word;
  // The space added at the end closes the last word, which would otherwise never reach Words.
  // Words split at blanks only; quotes have no special meaning here.
  for (const char C : Argument.substr(CommandPrefix.size()) + " ") {
    if (C != ' ' && C != '\t') {
      Word += C;
    } else if (!Word.empty()) {
      Words.push_back(Word);
      Word.clear();
    }
  }
  if (Words.empty())
    throw ETournamentInput("a protocol player names no program: '" + Argument + "'");
  // The digest starts from the whole command, so the same script with other arguments is another
  // entrant. Each file found then adds its name and its hash.
  std::string Identity = Argument + '\n';
  std::string Name = std::filesystem::path(Words.front()).stem().string();
  for (const std::string& Named : Words) {
    std::error_code Error;
    // Options and programs named without their folder are usually no files from here and add
    // nothing beyond their text in the command. For "cmd:python3 bot.py" with only bot.py present,
    // the hash covers the command and bot.py, and Name ends as "bot".
    if (!std::filesystem::is_regular_file(Named, Error)) continue;
    const std::optional<std::string> Hash = FileSha256Hex(Named);
    if (!Hash)
      throw ETournamentInput("cannot read '" + Named + "' of the player '" + Argument + "'");
    Identity += Named + ' ' + *Hash + '\n';
    Name = std::filesystem::path(Named).stem().string();
  }
  return {Argument, Name, Sha256Hex(Identity)};
}

// The fault as it was reported; a text that is no JSON (a database edited by hand) as that text.
nlohmann::ordered_json FaultJson(const std::string& Fault) {
  // Null in JSON stands for no fault; RecordFromJson reads it back as an empty Fault.
  if (Fault.empty()) return nullptr;
  nlohmann::ordered_json Parsed = ParsedJson<nlohmann::ordered_json>(Fault);
  return Parsed.is_discarded() ? nlohmann::ordered_json(Fault) : Parsed;
}

}  // namespace

// Sends a "cmd:" player to CommandEntrant and takes anything else as the path of a library, which
// must be a regular file that can be read.
TEntrant MakeEntrant(const std::string& Argument) {
  if (Argument.starts_with(CommandPrefix)) return CommandEntrant(Argument);
  std::error_code Error;
  const std::filesystem::path File = std::filesystem::absolute(Argument, Error);
  if (Error || !std::filesystem::is_regular_file(File, Error))
    throw ETournamentInput("no such player file: '" + Argument + "'");
  const std::optional<std::string> Hash = FileSha256Hex(File);
  if (!Hash) throw ETournamentInput("cannot read the player file '" + Argument + "'");
  // The normal form drops "." and ".." steps, so "./a.so" and "a.so" give the same File. File is
  // part of MatchKey, and two spellings would otherwise count as two players.
  return {File.lexically_normal().string(), File.stem().string(), *Hash};
}

std::vector<TMatchSpec> Schedule(size_t Entrants, std::optional<size_t> Gauntlet,
                                 const std::vector<TArmyPair>& Armies,
                                 const std::vector<std::string>& Maps) {
  // A composition given twice is played once, as its second copy would have the same MatchKey. The
  // order of first appearance is kept.
  std::vector<TArmyPair> Distinct;
  for (const TArmyPair& Pair : Armies)
    if (std::find(Distinct.begin(), Distinct.end(), Pair) == Distinct.end())
      Distinct.push_back(Pair);
  std::vector<TMatchSpec> Matches;
  for (size_t First = 0; First < Entrants; ++First)
    for (size_t Second = First + 1; Second < Entrants; ++Second) {
      // Gauntlet is an index into the entrants. With 4 entrants, one map and one composition there
      // are 6 pairings and 12 matches; with a gauntlet player 3 pairings and 6 matches remain.
      if (Gauntlet && First != *Gauntlet && Second != *Gauntlet) continue;
      for (const std::string& Map : Maps)
        for (const TArmyPair& Pair : Distinct) {
          // The armies stay with the sides while the players swap, so in an uneven pair each
          // player commands both armies once.
          Matches.push_back({First, Second, Pair, Map});
          Matches.push_back({Second, First, Pair, Map});
        }
    }
  return Matches;
}

std::optional<double> Team1Points(const TMatchRecord& Record) {
  // What no match leaves behind (an unknown outcome, a winner that is no side: a database
  // edited by hand) counts for nobody, rather than as a draw.
  static const std::set<std::string> Decided = {"finished", "round_limit", "forfeit"};
  if (!Decided.contains(Record.Outcome) || Record.Winner < 0 || Record.Winner > 2)
    return std::nullopt;
  // Winner 0 is a draw here, because outcomes without a result were turned away above. Team 2's
  // share is 1 minus this value.
  return Record.Winner == 1 ? 1 : Record.Winner == 2 ? 0 : 0.5;
}

// Hashes are part of the key, so a rebuilt player gets new keys, and swapping the sides gives
// another key too. Changing the order or the separator of these parts changes every key, and with
// it the replay names made from it. The 20 hex digits kept are 80 bits.
std::string MatchKey(const TMatchRecord& Record) {
  const std::string Identity = Record.Team1.File + '\n' + Record.Team1.Hash + '\n' +
                               Record.Team2.File + '\n' + Record.Team2.Hash + '\n' + Record.Army1 +
                               '\n' + Record.Army2 + '\n' + Record.Map;
  return Sha256Hex(Identity).substr(0, 20);
}

TMatchRecord RecordOf(const TMatchSpec& Spec, const std::vector<TEntrant>& Entrants) {
  TMatchRecord Record;
  // The entrants are looked up with at(), so an index outside the list raises std::out_of_range.
  // Result fields keep their defaults and Outcome stays empty until a result is read.
  Record.Team1 = Entrants.at(Spec.Team1);
  Record.Team2 = Entrants.at(Spec.Team2);
  Record.Army1 = Spec.Armies.Team1.Text();
  Record.Army2 = Spec.Armies.Team2.Text();
  Record.Map = Spec.Map;
  return Record;
}

nlohmann::ordered_json RecordToJson(const TMatchRecord& Record) {
  const auto TextOrNull = [](const std::string& Text) {
    return Text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Text);
  };
  nlohmann::ordered_json Json = {
      {"team1", EntrantToJson(Record.Team1)},
      {"team2", EntrantToJson(Record.Team2)},
      {"army1", Record.Army1},
      {"army2", Record.Army2},
      {"map", Record.Map},
      {"outcome", Record.Outcome},
      {"winner", Record.Winner},
      {"rounds", Record.Rounds},
      {"fault_team", Record.FaultTeam},
      {"fault", FaultJson(Record.Fault)},
      {"replay", TextOrNull(Record.Replay)},
      {"error", TextOrNull(Record.Error)},
  };
  // Unknown, it is left out: the record reads, and is signed, as one from before it was kept.
  if (!Record.Sandbox.empty()) Json["sandbox"] = Record.Sandbox;
  return Json;
}

TMatchRecord RecordFromJson(const nlohmann::json& Json) {
  if (!Json.is_object()) throw ETournamentInput("a result is no JSON object");
  TMatchRecord Record;
  Record.Team1 = EntrantFromJson(Json, "team1");
  Record.Team2 = EntrantFromJson(Json, "team2");
  // Parsing the army and writing it out again rejects a malformed one and stores it in the form
  // RecordOf uses, which MatchKey depends on.
  Record.Army1 = ArmyAt(Field<std::string>(Json, "army1"), "\"army1\"").Text();
  Record.Army2 = ArmyAt(Field<std::string>(Json, "army2"), "\"army2\"").Text();
  Record.Map = Field<std::string>(Json, "map");
  Record.Outcome = Field<std::string>(Json, "outcome");
  if (!KnownOutcomes().contains(Record.Outcome))
    throw ETournamentInput("unknown outcome \"" + Record.Outcome + "\"");
  Record.Winner = Side(Json, "winner");
  Record.Rounds = Whole(Json, "rounds", 0, MostRounds);
  Record.FaultTeam = Side(Json, "fault_team");
  // If side 1 is at fault, the winner has to be 3 - 1 = 2; a draw or a win for side 1 is refused.
  if (Record.Outcome == "forfeit" &&
      (Record.FaultTeam == 0 || Record.Winner != 3 - Record.FaultTeam))
    throw ETournamentInput("a forfeit wants the faulty side and the other side as winner");
  if (Record.Outcome == "error" && (Record.Winner || Record.Rounds || Record.FaultTeam))
    throw ETournamentInput("a match that could not be played has no winner, rounds or fault");
  const auto Fault = Json.find("fault");
  if (Fault != Json.end() && !Fault->is_null()) Record.Fault = JsonText(*Fault);
  Record.Replay = OptionalText(Json, "replay");
  Record.Error = OptionalText(Json, "error");
  Record.Sandbox = SandboxLevel(Json);
  return Record;
}

// The checks run in order of how much can be relied on: refusal, death by signal, then the report.
// Any other exit status does not decide the result by itself; it only appears in the message when
// no report was printed.
void ReadRunnerReport(TMatchRecord& Record, int ExitStatus, int Signal, const std::string& Out,
                      const std::string& Err) {
  if (ExitStatus == 2) throw ETournamentInput("arena-run refused the match: " + RefusalReason(Err));
  if (ExitStatus < 0)
    return MarkError(Record, "arena-run died of signal " + std::to_string(Signal), Err);
  // Status 4: the match was played and reported, but its replay could not be written.
  constexpr int ReplayUnwritten = 4;
  // Cleared before the report is read, so the record names no replay whatever the report says.
  if (ExitStatus == ReplayUnwritten) Record.Replay.clear();
  const nlohmann::json Report = ParsedJson(Out);
  if (Report.is_discarded() || !Report.is_object() || !Report.contains("outcome"))
    return MarkError(Record,
                     "arena-run printed no report (exit status " + std::to_string(ExitStatus) + ")",
                     Err);
  try {
    Record.Outcome = Field<std::string>(Report, "outcome");
    Record.Rounds = Whole(Report, "rounds", 0, MostRounds);
    Record.Sandbox = SandboxLevel(Report);
    if (Record.Outcome == "forfeit") {
      Record.FaultTeam = ForfeitingSide(Report);
      if (Record.FaultTeam == 0) return MarkError(Record, "a forfeit that names no side", Err);
      // The winner follows from the side at fault; the report's own "winner" is used only by
      // ForfeitingSide, when the fault names no side.
      Record.Winner = 3 - Record.FaultTeam;
      const auto Fault = Report.find("fault");
      // Without details the text is an empty object, so that Fault is not empty for a forfeit.
      Record.Fault = Fault != Report.end() ? JsonText(*Fault) : "{}";
      return;
    }
    // "error" is a known outcome in stored records, but only MarkError gives it; from the runner
    // it is as unknown as any other word.
    if (!KnownOutcomes().contains(Record.Outcome) || Record.Outcome == "error")
      return MarkError(Record, "arena-run reported the unknown outcome '" + Record.Outcome + "'",
                       Err);
    Record.Winner = Side(Report, "winner");
    // A fault after the match was decided (in Finalize) keeps the result and is counted.
    const auto Fault = Report.find("fault");
    // The assignment inside the condition is intended: FaultTeam takes the side named, and the
    // fault's text is kept only if that is 1 or 2.
    if (Fault != Report.end() && Fault->is_object() && (Record.FaultTeam = FaultySide(*Fault)))
      Record.Fault = JsonText(*Fault);
  } catch (const ETournamentInput& Error) {
    // Outcome, Rounds or Sandbox may already be set when a later field raises; MarkError resets
    // them.
    MarkError(Record, std::string("arena-run's report is wrong: ") + Error.what(), Err);
  }
}

std::string RefusalReason(const std::string& Err) {
  std::string Text = Err;
  for (std::string Line = LastLine(Text); !Line.empty(); Line = LastLine(Text)) {
    if (!Line.starts_with("Try '")) return Line;
    // The line just read is cut off with all that follows it, so the next LastLine sees the line
    // before. Each pass shortens Text, so the loop ends, at the latest with "" when nothing but
    // hints was printed.
    Text.resize(Text.rfind(Line));
  }
  return "";
}
