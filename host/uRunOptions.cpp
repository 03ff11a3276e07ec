/*
 * Turns arena-run's arguments into a TRunOptions and refuses, with EUsageError, those that cannot
 * make a match. One table of options, built by AddOptions, serves both parsing and the help text,
 * so the two list the same options. Setters in that table check single values; ParseRunOptions
 * then checks the players and the combinations, which need the whole command line. Errors of the
 * army and map readers become EUsageError on the way, so that a caller has one type to catch for a
 * bad command line.
 */
#include "host/uRunOptions.h"

#include "protocol/uLineProcess.h"

#include "maps/uBundledMaps.h"
#include "model/uArmy.h"

#include <charconv>

namespace {

// Puts the option's name before the parser's reason, since the reason alone need not tell which of
// --team1 and --team2 was wrong.
TArmy ArmyOf(const std::string& Option, const std::string& Value) {
  try {
    return ParseArmy(Value);
  } catch (const EArmyError& Error) {
    throw EUsageError(Option + ": " + Error.what());
  }
}

TMap ReadMap(const std::string& Argument) {
  try {
    return ReadMapFile(MapFileOf(Argument));
  } catch (const EMapError& Error) {
    throw EUsageError(Error.what());
  }
}

std::filesystem::path ExistingFolder(const std::string& Option, const std::string& Value) {
  // With an error code the test answers false instead of throwing, so a missing path, an
  // unreachable one and a plain file get the same message.
  std::error_code Error;
  if (!std::filesystem::is_directory(Value, Error))
    throw EUsageError(Option + " wants a folder: '" + Value + "'");
  return Value;
}

// A path the system cannot follow (a loop of symbolic links, a name longer than it allows, a file
// taken for a folder) is refused with the system's reason, before anything is played.
std::filesystem::path ExistingPlayer(const std::string& Argument) {
  // Commands are split off first because they are not paths: "cmd:python3 bot.py" is no file name
  // to look up below.
  if (IsCommandPlayer(Argument)) {
    const std::optional<std::vector<std::string>> Command = CommandPlayer(Argument);
    if (!Command) throw EUsageError("no program named after \"cmd:\": '" + Argument + "'");
    // Only the program is looked for; the words after it are not checked here.
    if (!FindProgram(Command->front()))
      throw EUsageError("cannot use the player '" + Argument + "': no such program: '" +
                        Command->front() + "'");
    // The prefix stays on, since ParseRunOptions later tells a command from a library by asking
    // IsCommandPlayer about this same string.
    return Argument;
  }
  // Only the error matters here, not the kind of file: whether a library can serve comes out when
  // it is launched.
  std::error_code Error;
  (void)std::filesystem::status(Argument, Error);
  // A missing file has its own plain message; other failures fall through to the one that quotes
  // the system's reason.
  if (Error == std::errc::no_such_file_or_directory)
    throw EUsageError("no such player file: '" + Argument + "'");
  // The loader makes the path absolute; a failure to do so is the system's to tell as well.
  if (!Error) (void)std::filesystem::absolute(Argument, Error);
  if (Error) throw EUsageError("cannot use the player file '" + Argument + "': " + Error.message());
  return Argument;
}

// A whole number from 1 to Most.
int64_t Positive(const std::string& Option, const std::string& Value, int64_t Most) {
  int64_t Number = 0;
  // from_chars takes no leading blanks or plus sign and reports an empty value, or a number too
  // big for int64_t, as an error. It stops at the first character that does not fit, so End must
  // be checked too: "500ms" gives 500 with End at the m, and is refused.
  const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Number);
  if (Error != std::errc() || End != Value.data() + Value.size() || Number < 1 || Number > Most)
    throw EUsageError(Option + " wants a whole number from 1 to " + std::to_string(Most) + ": '" +
                      Value + "'");
  return Number;
}

// One hour, the upper limit of both budgets.
constexpr int64_t MostMilliseconds = 3600000;
// 1048576 MiB, which is 1 TiB.
constexpr int64_t MostMiB = 1 << 20;

// The outcome names repeat those of OutcomeName, and most keys those that MatchSummary and
// FaultReport write, so a change there belongs here too. The keys sandbox and map are described
// here but are not set by MatchSummary.
const char* const Head =
    R"(Usage: arena-run [--team1 S,T,A] [--team2 S,T,A] [--log FILE] [--map MAP]
                [--trace FILE [--trace-refused]] [--turn-budget MS] [--setup-budget MS]
                [--memory-limit MIB] [--player-output DIR] [--require-full-sandbox] [--in-process]
                [PLAYER PLAYER [PLAYER ...]]
       arena-run --serve
A PLAYER is a library (PLAYER.dll) or a program ("cmd:PROGRAM ARGS").

Plays one match of the arena without a window and without pauses, and prints one JSON object:
  {"rounds": N, "outcome": "finished" | "round_limit" | "placement_failed" | "forfeit",
   "winner": 0 | 1 | 2, "living": {"1": n, "2": n}, "records": n, "caption": "N ходов" | null,
   "sandbox": "full" | "partial" | "none", "players": {"1": "FILE.dll", "2": "cmd:PROGRAM ARGS"},
   "map": "NAME", "fault": {"team": t, "player": "FILE.dll", "entry": "Proceed2", "round": r,
   "reason": "killed by signal SIGSEGV"}}
winner is the only team with living units when the last turn ended, else 0; living and records
(the number of action-log records) are as they were then too, before "Finalize", so that
nothing a player does there changes the result; caption is null when placement failed; sandbox
says whether the players' sandbox had every layer (partial: a layer this machine lacks, named
once on standard error; none: --in-process); players names the player of each team (a library
by its file name); map, the map's name, is there only with --map.

Each player runs in a process of its own (arena-player), sandboxed, and its standard output and
error go to arena-run's standard error, each line prefixed with "[team N] ". When a player's
process dies (a signal, an exit, an uncaught exception), overruns its budget or its memory
limit, the match ends at once: its team forfeits ("outcome": "forfeit", rounds being the
rounds started) and the other team wins. "fault" tells what happened: the team, the library's
file name, the entry point ("load", "Initialize", "PlaceUnits", "Proceed2" or "Finalize"), the
round (0 before the first) and the reason in words, e.g. "killed by signal SIGSEGV", "exited
with status 7", "threw std::runtime_error: ...", "used more than 1000 ms of processor time in
Proceed2", "did not answer for 10000 ms", "used more than 1024 MiB". A fault in "Finalize"
leaves the result as it was and is reported beside it.

The budgets count the processor time of the player's own process (all its threads): not the
arena's time answering its calls, not time spent waiting for a processor, so a busy machine
does not change a verdict. A player that sleeps or blocks is stopped by a wall-clock ceiling of
ten times the budget, at least 10 s ("did not answer for 10000 ms").

)";

// The numbers are written out here, apart from the Exit constants in the header, so both have to
// be changed together.
const char* const Tail = R"(
Exit status:
  0  the match was played, or ended by a player's fault ("outcome": "forfeit")
  1  with --in-process: a player raised an error; or arena-run met an error it did not foresee;
     the message is on standard error
  2  a bad argument, count, option or map, or a player file or program that does not
     exist; nothing was played
  3  a player reports the wrong release number; the match was played all the same
  4  the match was played and reported, but the log or trace file could not be written
)";

// The table of the options, which fill Options; the arguments that are no options go to Players.
void AddOptions(TCommandLine& Line, TRunOptions& Options, std::vector<std::string>& Players) {
  // The setters and flags refer to Options and Players directly, so both must outlive Line.
  // Defaults are turned into text right here, before anything is parsed, and so show what
  // TRunOptions starts with, not what the command line sets.
  Line.Value(
      "--team1", "S,T,A",
      R"(team 1's soldiers, tanks and artillery (default {default}); each count is an
integer with an optional sign and surrounding blanks, as in the settings window,
and at most 64, the cells of the field)",
      [&](const std::string& Value) { Options.Armies[0] = ArmyOf("--team1", Value); },
      Options.Armies[0].Text());
  Line.Value(
      "--team2", "S,T,A", "the same for team 2",
      [&](const std::string& Value) { Options.Armies[1] = ArmyOf("--team2", Value); },
      Options.Armies[1].Text());
  // Only the path is kept here; nothing is opened or compared with the player files at this point.
  Line.Value("--log", "FILE",
             R"(writes the match to FILE as a replay file (JSON Lines, docs/replay-format.md):
a header line, the action log's records in log order, one a line,
{"type": "atMove", "begin": [x, y], "end": [x, y], "unit": i, "team": t,
 "kind": "utTank", "health": h}, unit being the unit's place in the roster,
a {"type": "turn", ...} line before each turn, and the result last; the file
is put in place only once it is whole, and never over a player file)",
             [&](const std::string& Value) { Options.LogFile = Value; });
  Line.Value("--live", "FILE",
             R"(writes the replay's lines to FILE as the match goes, for a viewer that shows
it as it comes (a pipe, say): the header and each turn's lines once the next
turn begins, and the rest with the result at the end; a note that says what
was left out of a team's notes counts only what was left out when it came)",
             [&](const std::string& Value) { Options.LiveFile = Value; });
  Line.Value("--trace", "FILE",
             R"(writes every call each player makes to FILE as JSON Lines, in order:
{"round": r, "team": t, "entry": "Proceed2",
 "call": "#4 utSoldier (3, 1) Move(dDown) -> false", "method": "Move",
 "arguments": "dDown", "answer": "false", "unit": i, "kind": "utSoldier",
 "cell": [3, 1], "reason": "lake", "why": "the cell is a lake"}; #4 is the
player's handle of the unit, unit its place in the roster, kind and cell where
it stood before the call (for calls on units), reason and why for a refused
Place, Move or Shoot. Library and program players alike; not with
--in-process: calls are seen where they cross from a player's process)",
             [&](const std::string& Value) { Options.TraceFile = Value; });
  Line.Flag("--trace-refused", Options.TraceRefusedOnly, "with --trace: only the refused commands");
  // The setter reads the map at once, so Options holds the map itself and a bad file is refused
  // before any match.
  Line.Value("--map", "MAP",
             R"(plays on another map than the standard one: a map file (eight lines of
eight cells, '.' field, 'F' forest, 'L' lake, '#' comment lines), or the name
of a map bundled in the folder maps beside this program (fords, open, ...))",
             [&](const std::string& Value) { Options.Map = ReadMap(Value); });
  Line.Value(
      "--turn-budget", "MS", "processor time for one \"Proceed2\" (default {default})",
      [&](const std::string& Value) {
        // Positive yields 1 to 3600000, so "0" is refused and not taken to mean no limit.
        Options.Process.TurnBudget =
            std::chrono::milliseconds(Positive("--turn-budget", Value, MostMilliseconds));
      },
      std::to_string(Options.Process.TurnBudget.count()));
  Line.Value(
      "--setup-budget", "MS",
      R"(processor time for loading, "Initialize", "PlaceUnits" and "Finalize" each
(default {default}))",
      [&](const std::string& Value) {
        Options.Process.SetupBudget =
            std::chrono::milliseconds(Positive("--setup-budget", Value, MostMilliseconds));
      },
      std::to_string(Options.Process.SetupBudget.count()));
  Line.Value(
      "--memory-limit", "MIB", "address space of a player's process (default {default})",
      [&](const std::string& Value) {
        // The value stays in MiB. The largest one, turned into bytes, is 2 to the power 40, which
        // needs more than 32 bits.
        Options.Process.MemoryLimitMiB = Positive("--memory-limit", Value, MostMiB);
      },
      std::to_string(Options.Process.MemoryLimitMiB));
  Line.Value("--player-output", "DIR", "writes each player's output to DIR/team-N.log instead",
             [&](const std::string& Value) {
               // The folder has to exist already: it is not made here.
               Options.Process.OutputFolder = ExistingFolder("--player-output", Value);
             });
  Line.Flag("--require-full-sandbox", Options.RequireFullSandbox,
            R"(refuses to play (status 2) when a layer of the players' sandbox is
missing on this machine (user namespaces, Landlock, the record of refused
system calls))");
  Line.Flag("--in-process", Options.InProcess,
            R"(loads the libraries into arena-run itself, as for debugging a player under
gdb: no sandbox, no budgets, and an error a player raises ends arena-run
(status 1), except in "Finalize")");
  // An entry has no setter and only adds text to the help; the words it describes arrive through
  // Positionals below.
  Line.Entry("PLAYER.dll", R"(the players: two, the first commanding team 1 and the second team 2; a
third, as in the window, takes the turns of team 3, which has no army.
Without any, every "*.dll" of the folder dlls beside this program, in byte
order of their names and in any letter case (one that cannot serve is passed
over); a named file that cannot serve (no shared library, no "Proceed2")
loses the match for its team: "forfeit", with the fault's entry "load")");
  Line.Entry("\"cmd:PROGRAM ARGS\"",
             R"(a player that is a program of any language, speaking the player protocol
(docs/player-protocol.md) on its standard input and output; the words after
"cmd:" are the program and its arguments (no shell); it runs sandboxed under
the same budgets and limits, and breaking the protocol is a fault)");
  Line.Flag("--serve", Options.Serve,
            R"(for arena-tournament, which keeps one such worker per job for its whole
run: plays many matches in this one process, each line of the standard
input one match's request, {"arguments": ["--team1", "4,1,2", "--log",
"FILE", "A.dll", "B.dll"]} (the arguments of a single arena-run; not
--in-process), and answers each on its own line of the standard output at
once, in order: the object a single arena-run would print when it would
end with status 0, else {"status": N, "error": "its message"} with
"report": {...} when it printed one (3, 4); a bad line gets status 2. It
ends (status 0) at the end of the input; its one warm arena-player, with
the probe of the sandbox and the players' shared network namespace,
starts the players of all its matches)");
  Line.HelpAndVersion(Options.Help, Options.Version, "arena-run");
  // Collects plain strings, not paths: ParseRunOptions checks them after the parse and fills
  // Options.Players.
  Line.Positionals(Players);
}

}  // namespace

TRunOptions ParseRunOptions(const std::vector<std::string>& Arguments) {
  TRunOptions Options;
  std::vector<std::string> Players;
  TCommandLine Line("arena-run", Head, Tail);
  AddOptions(Line, Options, Players);
  Line.Parse(Arguments);
  // Counts the raw arguments, --serve among them, so one is the most that passes; even --serve
  // given twice is refused.
  if (Options.Serve && Arguments.size() > 1)
    throw EUsageError(
        "--serve reads each match's arguments from its standard input: nothing else with it");
  // Order is kept, as it decides the teams. The first player that cannot be used raises its error
  // ahead of the checks on combinations.
  for (const std::string& Player : Players)
    Options.Players.push_back(ExistingPlayer(Player));
  // Runs over the finished list, so it does not matter where --in-process stood on the command
  // line.
  for (const std::filesystem::path& Player : Options.Players)
    if (Options.InProcess && IsCommandPlayer(Player.string()))
      throw EUsageError(
          "--in-process loads libraries; a protocol player is a program of its own: '" +
          Player.string() + "'");
  if (Options.RequireFullSandbox && Options.InProcess)
    throw EUsageError("--in-process plays without a sandbox: not with --require-full-sandbox");
  // None is fine and means the folder of libraries; two or more pass. Just one would leave team 2
  // without a player.
  if (Options.Players.size() == 1)
    throw EUsageError(
        "one player file given: a match wants two, the first commanding team 1 (a "
        "third takes the turns of team 3, which has no army)");
  // The flag only narrows a trace, so without a file it would have no effect, and the user would
  // not be told.
  if (Options.TraceRefusedOnly && !Options.TraceFile)
    throw EUsageError(
        "--trace-refused keeps the refused commands of --trace FILE, which is missing");
  if (Options.TraceFile && Options.InProcess)
    throw EUsageError(
        "--trace sees the calls that cross from a player's process: not with --in-process");
  return Options;
}

// Uses a fresh TRunOptions and no Parse, so the defaults shown are the built-in ones even when
// --help came with other options.
std::string RunHelp() {
  TRunOptions Options;
  std::vector<std::string> Players;
  TCommandLine Line("arena-run", Head, Tail);
  AddOptions(Line, Options, Players);
  return Line.Help();
}

// Ends in a line feed and holds one inside as well: "no such player file: 'a.dll'" becomes
// "arena-run: no such player file: 'a.dll'" with the hint on a second line. AnswerLine strips the
// last one for a JSON answer.
std::string UsageMessage(const std::string& Problem) {
  return "arena-run: " + Problem + "\nTry 'arena-run --help'.\n";
}
