/*
 * Turns the arguments of arena-tournament into a TTournamentOptions, and makes the help text from
 * the same table of options. The first argument may choose a command; the rest go through a
 * TCommandLine whose setters write straight into the options, some of them after checking the
 * value. Only when everything is parsed does a last check see whether the chosen command has what
 * it needs, since that depends on several options together. Values refused by the checks here
 * raise EUsageError, while what is meant for arena-run is gathered unjudged, in order, in one
 * list.
 */
#include "tournament/uTournamentOptions.h"

#include <charconv>
#include <map>

#include "tournament/uMatchRunner.h"

namespace {

// TCommand::Play has no word of its own: it is what remains when the first argument is none of
// these. A player file called exactly "plan" would therefore be read as the command when it comes
// first.
const std::map<std::string, TCommand> Commands = {{"plan", TCommand::Plan},
                                                  {"import", TCommand::Import},
                                                  {"standings", TCommand::Standings},
                                                  {"match", TCommand::Match}};

// Zero is refused because Options.Jobs uses 0 for "not given, one a core"; a typed 0 would
// otherwise pass silently as the default.
unsigned ParseJobs(const std::string& Text) {
  unsigned Jobs = 0;
  // from_chars takes no leading space or sign and stops at the first character that is no digit,
  // so the whole text counts only if End reached its end: "8" gives 8, "8x" stops at the x and is
  // refused. An empty text or a number too large for unsigned sets Error.
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Jobs);
  if (Error != std::errc() || End != Text.data() + Text.size() || Jobs == 0 || Jobs > 1024)
    throw EUsageError("-j wants a number of matches at once from 1 to 1024: '" + Text + "'");
  return Jobs;
}

// Reads the text as strictly as ParseJobs does. The upper bound, 86400 seconds, is one day.
std::chrono::seconds ParseMatchTimeout(const std::string& Text) {
  unsigned Seconds = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Seconds);
  if (Error != std::errc() || End != Text.data() + Text.size() || Seconds == 0 || Seconds > 86400)
    throw EUsageError("--match-timeout wants whole seconds from 1 to 86400: '" + Text + "'");
  return std::chrono::seconds(Seconds);
}

// Splits at each comma and keeps the order: "fords,open" gives "fords" and "open". Nothing is
// trimmed, so a space after a comma stays part of the name.
std::vector<std::string> SplitList(const std::string& Text) {
  std::vector<std::string> Items;
  size_t Start = 0;
  // Start moves just past each comma found, so two commas in a row yield an empty item, which is
  // refused below instead of skipped.
  for (size_t Comma; (Comma = Text.find(',', Start)) != std::string::npos; Start = Comma + 1)
    Items.push_back(Text.substr(Start, Comma - Start));
  // The piece after the last comma, or the whole text when it has none. For "fords," it is empty,
  // so a trailing comma is refused as well.
  Items.push_back(Text.substr(Start));
  for (const std::string& Item : Items)
    if (Item.empty()) throw EUsageError("--maps has an empty name: '" + Text + "'");
  return Items;
}

// Parses the army only to see whether it is well formed and drops the result; the options keep the
// text. ETournamentInput becomes EUsageError, so that a bad army counts as a bad argument like the
// other values checked here.
void CheckArmy(const std::string& Option, const std::string& Value) {
  try {
    ArmyAt(Value, Option);
  } catch (const ETournamentInput& Error) {
    throw EUsageError(Error.what());
  }
}

// Checks what no single option can tell: whether the command got the right number of positionals
// and the files it must have.
void Require(const TTournamentOptions& Options) {
  // Help and version need nothing else, so "--help" alone must not fail for want of players.
  if (Options.Help || Options.Version) return;
  switch (Options.Command) {
    case TCommand::Play:
    case TCommand::Plan:
      // The gauntlet player comes in its own option and counts as one: "--gauntlet a.dll b.dll"
      // makes two. This counts arguments only; the same player named twice passes here and is
      // refused by PrepareTournament, which compares the entrants.
      if (Options.Players.size() + (Options.Gauntlet ? 1 : 0) < 2)
        throw EUsageError("a tournament wants at least two players");
      if (Options.Command == TCommand::Plan && Options.PlanOut.empty())
        throw EUsageError("plan wants --out FILE");
      break;
    case TCommand::Import:
      // The one positional of import is its folder, though it arrives in Players like the others.
      if (Options.Players.size() != 1) throw EUsageError("import wants one folder");
      break;
    case TCommand::Standings:
      if (!Options.Players.empty()) throw EUsageError("standings takes no players");
      break;
    case TCommand::Match:
      if (Options.Players.size() != 2) throw EUsageError("match wants two players");
      if (Options.ResultFile.empty()) throw EUsageError("match wants --result FILE");
      break;
  }
}

const char* const Head = R"(Usage: arena-tournament [OPTIONS] PLAYER.dll PLAYER.dll ...
       arena-tournament plan --out JOBS.txt [--results DIR] [OPTIONS] PLAYER.dll ...
       arena-tournament import [--db FILE] DIR
       arena-tournament standings [--db FILE] [--json] [--report FILE.html] [--name TEXT]

Plays a tournament between player libraries: every pairing plays every army composition of the
set on every map, once with each player as team 1 (which moves first) and once as team 2. Each
match is its own arena-run process, found beside this program. Results go into a SQLite
database, one transaction a result, so that a tournament stopped at any moment (kill -9
included) and started again with the same command plays only the matches still missing. A
player whose file changed is a new entrant. At the end the standings are printed: per player
the games played, won, drawn and lost, the faults (matches lost by the player's own fault),
the score (a win 1, a draw 1/2), a Bradley-Terry rating with its 95% interval, and the pairwise
score matrix. The rules have no chance in them: the same tournament gives the same standings.
A player is a library file or a program that speaks the player protocol, "cmd:PROGRAM ARGS"
in one argument; such a player is known by its command and the bytes of the files it names.

)";

const char* const Tail = R"(
Many machines:
  plan --out JOBS.txt writes one shell command a line for every match still missing; each
  writes its result to a file of its own in the results folder (--results DIR, default
  results). Run them anywhere, for instance with GNU parallel: parallel -j 8 < JOBS.txt
  Each job signs its result with the key that the database keeps for its plans, which the
  plan writes to JOBS.txt.key, readable by its owner alone; the jobs name that file, never
  the key. A machine that runs jobs needs the key file at the same path (with GNU parallel
  over ssh: --basefile JOBS.txt.key); keep it, and the database, from other people.
  import DIR          stores the result files of DIR in the database: only results of
                      matches the database planned, with the players of the plan (the same
                      files, byte for byte), its armies, map and replay file, a sound outcome,
                      winner and rounds, and the signature of a job of its plans. Each file
                      refused is named with the reason; importing the same files again
                      changes nothing

Exit status:
  0  done
  1  some matches could not be played, or some result files were refused; everything
     else was stored, and the next run tries those matches again
  2  a bad argument, player file, army file or database; nothing was changed
)";

// The table of the options, which fill Options. The options of plan, import and match are told
// in the prose after the table, or not at all: a match's options are for plan's jobs alone.
void AddOptions(TCommandLine& Line, TTournamentOptions& Options) {
  // Makes a setter that assigns the value to Target, whether that is a string, a path or an
  // optional of either. It holds a reference, so the options must outlive the command line they
  // are registered with.
  const auto Into = [](auto& Target) {
    return [&Target](const std::string& Value) { Target = Value; };
  };
  // The default shown is read from Options itself, so the help follows a change of the initial
  // value in TTournamentOptions.
  Line.Value("--db", "FILE", "the database (default {default} in the current folder)",
             Into(Options.Db), Options.Db.string());
  Line.Value("--gauntlet", "P", "P plays each of the other players; without it every pair plays",
             Into(Options.Gauntlet));
  Line.Value("--armies", "SET",
             "default (" + StandardArmy.Text() + " a side), symmetric (every equal army of\n" +
                 SymmetricCountsDescribed() + " with " + std::to_string(SymmetricFewestUnits) +
                 " to " + std::to_string(SymmetricMostUnits) + R"( units), or a file of
lines "S,T,A S,T,A" (team 1's army, team 2's army; '#' starts a comment))",
             Into(Options.Armies));
  Line.Value("--maps", "M,M,...",
             R"(the maps to play on: map files, or the names of the maps in the folder
maps beside arena-run (fords, open, ...); standard is the standard map,
the default)",
             [&](const std::string& Value) { Options.Maps = SplitList(Value); });
  Line.Value("-j,--jobs", "N", "matches at once (default: one a core)",
             [&](const std::string& Value) { Options.Jobs = ParseJobs(Value); });
  Line.Value("--replays", "DIR",
             R"(keeps the replay of every match in DIR, its path in the database, under
a name that says the players with their sides, the armies, the map and
the match's key (tactician-t1_vs_rusher-t2_4-1-2_vs_4-1-2_standard_...))",
             Into(Options.Replays));
  // Registers an option whose name and value are appended to Options.PassOn as two neighbouring
  // elements, "--turn-budget" and then "100", as separate arguments need to be. The value is not
  // checked here.
  const auto PassOn = [&](const std::string& Name, const std::string& ValueName,
                          const std::string& Description) {
    // Name is captured by copy because the setter runs later, during parsing, when the parameter
    // is gone.
    Line.Value(Name, ValueName, "handed on to arena-run: " + Description,
               [&Options, Name](const std::string& Value) {
                 Options.PassOn.insert(Options.PassOn.end(), {Name, Value});
               });
  };
  PassOn("--turn-budget", "MS",
         "a player's processor time for one turn (a wall ceiling of ten times that, at least "
         "10 s, stops one that sleeps)");
  PassOn("--setup-budget", "MS", "for loading, Initialize, PlaceUnits, Finalize");
  PassOn("--memory-limit", "MIB", "the address space of a player's process");
  Line.Flag(
      "--require-full-sandbox", [&Options] { Options.PassOn.push_back("--require-full-sandbox"); },
      R"(handed on to arena-run: refuses to play (status 2) when a layer of the
players' sandbox is missing on the machine; without it such matches are
played and recorded as played in a "partial" sandbox)");
  Line.Flag(
      "--in-process", [&Options] { Options.PassOn.push_back("--in-process"); },
      R"(handed on to arena-run: plays the players inside each match's arena-run,
with no process of their own and no sandbox, recorded as played in
sandbox "none"; only for players that are trusted, as for measuring what
the sandbox costs)");
  // Options.MatchTimeout stays empty unless the option is given; the default appears here only as
  // text for the help.
  Line.Value(
      "--match-timeout", "S",
      R"(kills a match's arena-run, and its players with it, after S seconds
(default {default}); the match could not be played)",
      [&](const std::string& Value) { Options.MatchTimeout = ParseMatchTimeout(Value); },
      std::to_string(DefaultMatchTimeout.count()));
  Line.Flag("--quiet,-q", Options.Quiet,
            R"(no progress; without it standard error shows one live line on a
terminal (matches done of all, matches a second, time left, the leader)
and otherwise a plain line every 10 seconds)");
  Line.Flag("--json", Options.Json, "the standings as JSON instead of the table");
  Line.Value("--report", "FILE.html",
             R"(also writes the standings as one self-contained HTML page, with the
event's name and date, the maps and armies played, the standings on
each map and every match; each match whose replay was kept links to
its replay page, written beside the replay (the same name, .html))",
             Into(Options.Report));
  Line.Value("--name", "TEXT", "the event's name in the report (default \"{default}\")",
             Into(Options.Name), Options.Name);
  Line.Flag("--version", Options.Version, "the program's name and version");
  Line.Flag("--help,-h", Options.Help, "this text");
  // From here on the options have no value name and no description, but they are parsed and stored
  // like the others.
  Line.Value("--out", "", "", Into(Options.PlanOut));
  Line.Value("--results", "", "", Into(Options.Results));
  Line.Value("--result", "", "", Into(Options.ResultFile));
  // The assignment stores the text first and then hands the stored string to CheckArmy. The
  // initial "4,1,2" never passes through this check.
  Line.Value("--team1", "", "",
             [&](const std::string& Value) { CheckArmy("--team1", Options.Army1 = Value); });
  Line.Value("--team2", "", "",
             [&](const std::string& Value) { CheckArmy("--team2", Options.Army2 = Value); });
  Line.Value("--map", "", "", Into(Options.Map));
  Line.Value("--replay", "", "", Into(Options.ReplayFile));
  Line.Value("--key-file", "", "", Into(Options.KeyFile));
  // Takes the arguments that belong to no option, in order: players for most commands, the folder
  // for import.
  Line.Positionals(Options.Players);
}

}  // namespace

// Picks the command, parses the rest, moves import's folder to its place and checks the whole, in
// that order. Options is declared before Line because the setters in Line refer to it.
TTournamentOptions ParseTournamentOptions(const std::vector<std::string>& Arguments) {
  TTournamentOptions Options;
  size_t First = 0;
  // Only the very first argument can be a command: in "--db x.sqlite plan" the word plan is taken
  // as a player. The command word is then left out of what is parsed, or it would be counted among
  // the players.
  if (!Arguments.empty() && Commands.contains(Arguments[0])) {
    Options.Command = Commands.at(Arguments[0]);
    First = 1;
  }
  TCommandLine Line("arena-tournament", Head, Tail, 22);
  AddOptions(Line, Options);
  Line.Parse(std::vector<std::string>(Arguments.begin() + First, Arguments.end()));
  // The folder given to import replaces any --results value. The size is tested first since
  // front() needs an element; a wrong count is left for Require to refuse.
  if (Options.Command == TCommand::Import && Options.Players.size() == 1)
    Options.Results = Options.Players.front();
  Require(Options);
  return Options;
}

// Registers the table on fresh options and parses nothing, so the defaults shown are the initial
// ones, whatever the user typed.
std::string TournamentHelp() {
  TTournamentOptions Options;
  TCommandLine Line("arena-tournament", Head, Tail, 22);
  AddOptions(Line, Options);
  return Line.Help();
}
