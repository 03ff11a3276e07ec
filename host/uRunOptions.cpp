#include "host/uRunOptions.h"

#include "host/uArmyCount.h"

namespace {

// "S,T,A" into three count texts, each of which must convert as a count box's text does.
void ParseArmy(const std::string& Option, const std::string& Value, TArmyCounts& Counts,
               size_t FirstBox) {
  size_t Start = 0;
  for (size_t Kind = 0; Kind < 3; ++Kind) {
    const size_t Comma = Value.find(',', Start);
    const bool Last = Kind == 2;
    if ((Comma == std::string::npos) != Last)
      throw EUsageError(Option + " wants three counts, soldiers,tanks,artillery: '" + Value + "'");
    const std::string Text = Value.substr(Start, Last ? std::string::npos : Comma - Start);
    try {
      ArmyCount(Text);
    } catch (const EConvertError& Error) {
      throw EUsageError(Option + ": " + Error.what());
    }
    Counts[FirstBox + Kind] = Text;
    Start = Comma + 1;
  }
}

TMap ReadMap(const std::string& Argument) {
  try {
    return ReadMapFile(Argument);
  } catch (const EMapError& Error) {
    throw EUsageError(Error.what());
  }
}

// A path the system cannot follow (a loop of symbolic links, a name longer than it allows, a file
// taken for a folder) is refused with the system's reason, before anything is played.
std::filesystem::path ExistingPlayer(const std::string& Argument) {
  std::error_code Error;
  (void)std::filesystem::status(Argument, Error);
  if (Error == std::errc::no_such_file_or_directory)
    throw EUsageError("no such player file: '" + Argument + "'");
  // The loader makes the path absolute; a failure to do so is the system's to tell as well.
  if (!Error) (void)std::filesystem::absolute(Argument, Error);
  if (Error) throw EUsageError("cannot use the player file '" + Argument + "': " + Error.message());
  return Argument;
}

}  // namespace

TRunOptions ParseRunOptions(const std::vector<std::string>& Arguments) {
  TRunOptions Options;
  for (size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    const auto Value = [&]() -> const std::string& {
      if (I + 1 == Arguments.size()) throw EUsageError(Argument + " wants a value");
      return Arguments[++I];
    };
    if (Argument == "--help" || Argument == "-h")
      Options.Help = true;
    else if (Argument == "--version")
      Options.Version = true;
    else if (Argument == "--team1")
      ParseArmy(Argument, Value(), Options.Counts, 0);
    else if (Argument == "--team2")
      ParseArmy(Argument, Value(), Options.Counts, 3);
    else if (Argument == "--log")
      Options.LogFile = Value();
    else if (Argument == "--map")
      Options.Map = ReadMap(Value());
    else if (Argument.starts_with("-"))
      throw EUsageError("unknown option: '" + Argument + "'");
    else
      Options.Players.push_back(ExistingPlayer(Argument));
  }
  return Options;
}

const char* const RunUsage =
    R"(Usage: arena-run [--team1 S,T,A] [--team2 S,T,A] [--log FILE] [--map FILE]
                [PLAYER.dll ...]

Plays one match of the arena without a window and without pauses, and prints one JSON object:
  {"rounds": N, "outcome": "finished" | "round_limit" | "placement_failed",
   "winner": 0 | 1 | 2, "living": {"1": n, "2": n}, "records": n, "caption": "N ходов" | null,
   "map": "NAME"}
winner is the only team with living units after a match that was played, else 0; records is
the number of action-log records; caption is null when placement failed; map, the map file's
name without its extension, is there only with --map.

  --team1 S,T,A  team 1's soldiers, tanks and artillery (default 4,1,2); each count is an
                 integer with an optional sign and surrounding blanks, as in the settings window,
                 and at most 64, the cells of the field
  --team2 S,T,A  the same for team 2
  --log FILE     writes the match to FILE as a replay file (JSON Lines, docs/replay-format.md):
                 a header line, the action log's records in log order, one a line,
                 {"type": "atMove", "begin": [x, y], "end": [x, y], "unit": i, "team": t,
                  "kind": "utTank", "health": h}, unit being the unit's place in the roster,
                 a {"type": "turn", ...} line before each turn, and the result last; the file
                 is put in place only once it is whole, and never over a player file
  --map FILE     plays on the map of FILE instead of the standard map: eight lines of eight
                 cells, '.' field, 'F' forest, 'L' lake, '#' comment lines; the bundled maps
                 are in the folder maps beside this program
  PLAYER.dll     the players, the first commanding team 1; without any, every "*.dll" of the
                 folder dlls beside this program, in byte order of their names
  --help         this text
  --version      prints "arena-run" and the arena's version on one line

Exit status:
  0  the match was played
  1  a player raised an error; its message is on standard error
  2  a bad argument, count, option, map or player file; nothing was played
  3  a player reports the wrong release number; the match was played all the same
  4  the match was played and reported, but the log file could not be written
)";
