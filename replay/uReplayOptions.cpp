/*
 * Turns the command line of arena-replay into TReplayOptions, or throws EUsageError. AddOptions
 * ties each option to a member, Parse fills the members, and Check then judges the combination,
 * which can only be done when every argument has been seen. CheckRounds is a second step for the
 * caller, once the number of rounds in the replay is known. ReplayHelp builds the same table, so
 * the help and the parser cannot drift apart.
 */
#include "replay/uReplayOptions.h"

#include <charconv>
#include <sstream>

#include "replay/uReplayExport.h"

namespace {

// T is deduced from the limits too, so a caller that mixes types must name it, as Number<double>
// with the limits 0.25 and 16 does.
template <class T>
T Number(const std::string& Option, const std::string& Text, T Low, T High) {
  T Value{};
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The whole text must be the number, so "12x" and "+5" are refused. The range is written as a
  // negated "inside" because a NaN fails every comparison: it would slip through a test for below
  // Low or above High.
  if (Error != std::errc() || End != Text.data() + Text.size() || !(Value >= Low && Value <= High))
    throw EUsageError(Option + " wants a number from " + std::to_string(Low) + " to " +
                      std::to_string(High) + ": '" + Text + "'");
  return Value;
}

// A default as the help shows it: 1, not 1.000000.
template <class T>
std::string Shown(T Value) {
  std::ostringstream Text;
  Text << Value;
  return Text.str();
}

void CheckPlay(const TReplayOptions& Options) {
  // The players are the positional arguments, so this also catches --play given with a single file
  // name.
  if (Options.Players.size() < 2)
    throw EUsageError("--play wants two players, the first commanding team 1");
  if (Options.Export) throw EUsageError("--play shows the match; --export writes a replay file");
}

void Check(const TReplayOptions& Options) {
  // Comes first so that --help or --version works without a file and beside options that would not
  // go together.
  if (Options.Help || Options.Version) return;
  // The checks below are about showing or exporting a file; a match to be played has none, so it
  // must leave before the test for an empty File.
  if (Options.Play) return CheckPlay(Options);
  // RunOptions holds what was given for --team1, --team2, --map and --in-process, so one test
  // covers the four; --log has its own member.
  if (!Options.RunOptions.empty() || Options.Log)
    throw EUsageError("--team1, --team2, --map, --in-process and --log go with --play");
  if (Options.File.empty()) throw EUsageError("no replay file given");
  // Equal rounds are allowed: --from 3 --to 3 passes, --from 4 --to 3 does not.
  if (Options.From && Options.To && *Options.From > *Options.To)
    throw EUsageError("--from is after --to");
  if (Options.Caption && (!Options.Export || Options.Still))
    throw EUsageError("--caption goes with --export OUT.gif, OUT.webp or OUT.html");
  // Must come before the next check, which reads the path in Options.Export. The extension is
  // compared exactly, so OUT.PNG is refused.
  if (Options.Still && !Options.Export) throw EUsageError("--still wants --export OUT.png");
  if (Options.Still && Options.Export->extension() != ".png")
    throw EUsageError("--still writes a .png picture: '" + Options.Export->string() + "'");
  if (Options.Export && !Options.Still && !IsAnimationPath(*Options.Export) &&
      !IsPagePath(*Options.Export))
    throw EUsageError("--export writes a .gif or a .webp animation or a .html page: '" +
                      Options.Export->string() + "'");
}

// A bound for parsing only; CheckRounds compares with the real length of the replay.
constexpr int32_t Rounds = 1000000;

const char* const Head =
    R"(Usage: arena-replay FILE
       arena-replay --export OUT.gif|OUT.webp [--speed X] [--fps N] [--from R] [--to R]
                    [--caption] FILE
       arena-replay --still ROUND --export OUT.png FILE
       arena-replay --export OUT.html [--caption] FILE
       arena-replay --play [--team1 S,T,A] [--team2 S,T,A] [--map MAP] [--in-process]
                    [--log FILE] PLAYER PLAYER [PLAYER]

Shows a replay file written by arena-run --log (docs/replay-format.md) in the arena's battle view,
or renders it without any display into an animation or a picture. With --play it plays a match
between the players, with arena-run beside this program and as arena-run plays it, and shows it
as it comes; Again plays it anew (after the players were rebuilt, say), Save keeps its replay
file.

The window: Space plays and pauses; Right plays one record, Shift+Right one turn; Shift+Left goes
back one turn; Home and End go to the start and the end; + and - double and halve the speed
(0.25 to 16 times); the slider goes to the start of a round. The line below the view shows the
round, the team to move, both players and, at the end, the result; the list beside the view
shows the players' notes of the round, and the view draws their marks.

)";

const char* const Tail = R"(
A damaged or cut-short file is shown up to its last good line, with a warning on standard error.

Exit status:
  0  shown, or written
  1  the file is no replay this program can read, or cannot be read
  2  a bad argument or option
  3  the animation or picture could not be made or written
  4  the window needs an X display and none can be reached
)";

// The table of the options, which fill Options; the arguments that are no options go to Files.
void AddOptions(TCommandLine& Line, TReplayOptions& Options, std::vector<std::string>& Files) {
  // The callbacks keep references to Options, and they run during Parse, so Options must outlive
  // Line. Both callers therefore declare Options and Files before it.
  Line.Value("--export", "OUT",
             R"(renders FILE offscreen into OUT: an animated GIF (.gif) or WebP (.webp), a
progress bar on standard error when it is a terminal; the final board stays on
screen for two seconds at the end. OUT.html is one web page that plays FILE
with the viewer's controls and the players' notes, self-contained (it works from
a disk or any web server); OUT.html#round=R opens it paused after round R,
#board shows the board alone)",
             [&](const std::string& Value) { Options.Export = Value; });
  // The default in the help is taken from Options as it stands now, so Options must still be
  // untouched when the table is built. The same holds for --fps below.
  Line.Value(
      "--speed", "X", "replay seconds per second of animation, 0.25 to 16 (default {default})",
      [&](const std::string& Value) { Options.Speed = Number<double>("--speed", Value, 0.25, 16); },
      Shown(Options.Speed));
  Line.Value(
      "--fps", "N", "frames per second of the animation, 1 to 50 (default {default})",
      [&](const std::string& Value) { Options.Fps = Number<int32_t>("--fps", Value, 1, 50); },
      Shown(Options.Fps));
  Line.Value("--from", "R", "starts at round R (0: the placement; default the start)",
             [&](const std::string& Value) {
               Options.From = Number<int32_t>("--from", Value, 0, Rounds);
             });
  Line.Value("--to", "R", "ends after round R (default the end)", [&](const std::string& Value) {
    Options.To = Number<int32_t>("--to", Value, 0, Rounds);
  });
  Line.Flag("--caption", Options.Caption,
            R"(with --export: the players, the round shown and, at the end, the result in a
band of 40 pixels below the board of every frame (the animation is 640 by 680,
and as long as without it); on an OUT.html page, the same text below its board)");
  Line.Value("--still", "ROUND",
             R"(with --export OUT.png: one picture of the board after round ROUND (0: after the
placement))",
             [&](const std::string& Value) {
               Options.Still = Number<int32_t>("--still", Value, 0, Rounds);
             });
  Line.Flag("--play", Options.Play,
            R"(plays a match between the PLAYERs (libraries, or "cmd:PROGRAM ARGS"), the
first commanding team 1, and shows it as it comes; --team1, --team2, --map and
--in-process are arena-run's (see arena-run --help))");
  // Collects an option for arena-run unchanged, without checking its value: --team1 3,2,1 adds the
  // two entries "--team1" and "3,2,1". Name is captured by value because the inner callback runs
  // after this call has returned.
  const auto PassOn = [&](const char* Name, const char* ValueName, const char* Description) {
    Line.Value(Name, ValueName, Description, [&Options, Name](const std::string& Value) {
      Options.RunOptions.insert(Options.RunOptions.end(), {Name, Value});
    });
  };
  PassOn("--team1", "S,T,A", "with --play: team 1's soldiers, tanks and artillery");
  PassOn("--team2", "S,T,A", "with --play: team 2's army");
  PassOn("--map", "MAP", "with --play: a bundled map's name or a map file");
  // Takes no value, so it adds a single entry to RunOptions.
  Line.Flag(
      "--in-process", [&Options] { Options.RunOptions.push_back("--in-process"); },
      "with --play: the players are loaded into arena-run, for a debugger");
  // Kept apart from RunOptions, so whoever starts the match has to look at Options.Log as well.
  Line.Value("--log", "FILE",
             R"(with --play: the match's replay file is written to FILE (default: a file in
the temporary folder, removed at the end))",
             [&](const std::string& Value) { Options.Log = Value; });
  Line.HelpAndVersion(Options.Help, Options.Version, "arena-replay");
  Line.Positionals(Files);
}

}  // namespace

TReplayOptions ParseReplayOptions(const std::vector<std::string>& Arguments) {
  TReplayOptions Options;
  std::vector<std::string> Files;
  TCommandLine Line("arena-replay", Head, Tail);
  AddOptions(Line, Options, Files);
  Line.Parse(Arguments);
  // What the positional arguments mean is settled only after Parse, so --play may stand before or
  // after the players. Without it, more than one file is refused here, and none at all is left for
  // Check to report, since --help needs no file.
  if (Options.Play) {
    Options.Players = Files;
  } else {
    if (Files.size() > 1) throw EUsageError("one replay file at a time: '" + Files[1] + "'");
    if (!Files.empty()) Options.File = Files.front();
  }
  Check(Options);
  return Options;
}

// Last is the number of the replay's last round. Options that were not given are skipped, and
// round 0, the placement, passes for any replay. With Last 40, --to 40 passes and --to 41 is an
// error.
void CheckRounds(const TReplayOptions& Options, int32_t Last) {
  const std::pair<const char*, std::optional<int32_t>> Asked[] = {
      {"--still", Options.Still}, {"--from", Options.From}, {"--to", Options.To}};
  for (const auto& [Option, Round] : Asked)
    if (Round && *Round > Last)
      throw EUsageError(std::string(Option) + " " + std::to_string(*Round) + ": the replay has " +
                        std::to_string(Last) + " rounds");
}

// Uses fresh options and parses nothing, so the defaults shown are the built-in ones; Options and
// Files are here only because AddOptions needs something to bind to.
std::string ReplayHelp() {
  TReplayOptions Options;
  std::vector<std::string> Files;
  TCommandLine Line("arena-replay", Head, Tail);
  AddOptions(Line, Options, Files);
  return Line.Help();
}
