#include "replay/uReplayOptions.h"

#include <charconv>

#include "replay/uReplayExport.h"

namespace {

template <class T>
T Number(const std::string& Option, const std::string& Text, T Low, T High) {
  T Value{};
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || !(Value >= Low && Value <= High))
    throw EReplayUsage(Option + " wants a number from " + std::to_string(Low) + " to " +
                       std::to_string(High) + ": '" + Text + "'");
  return Value;
}

void CheckPlay(const TReplayOptions& Options) {
  if (Options.Players.size() < 2)
    throw EReplayUsage("--play wants two players, the first commanding team 1");
  if (Options.Export) throw EReplayUsage("--play shows the match; --export writes a replay file");
}

void Check(const TReplayOptions& Options) {
  if (Options.Help || Options.Version) return;
  if (Options.Play) return CheckPlay(Options);
  if (!Options.RunOptions.empty() || Options.Log)
    throw EReplayUsage("--team1, --team2, --map, --in-process and --log go with --play");
  if (Options.File.empty()) throw EReplayUsage("no replay file given");
  if (Options.From && Options.To && *Options.From > *Options.To)
    throw EReplayUsage("--from is after --to");
  if (Options.Still && !Options.Export) throw EReplayUsage("--still wants --export OUT.png");
  if (Options.Still && Options.Export->extension() != ".png")
    throw EReplayUsage("--still writes a .png picture: '" + Options.Export->string() + "'");
  if (Options.Export && !Options.Still && !IsAnimationPath(*Options.Export) &&
      !IsPagePath(*Options.Export))
    throw EReplayUsage("--export writes a .gif or a .webp animation or a .html page: '" +
                       Options.Export->string() + "'");
}

}  // namespace

TReplayOptions ParseReplayOptions(const std::vector<std::string>& Arguments) {
  TReplayOptions Options;
  constexpr int32_t Rounds = 1000000;
  for (size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    const auto Value = [&]() -> const std::string& {
      if (I + 1 == Arguments.size()) throw EReplayUsage(Argument + " wants a value");
      return Arguments[++I];
    };
    if (Argument == "--help" || Argument == "-h")
      Options.Help = true;
    else if (Argument == "--version")
      Options.Version = true;
    else if (Argument == "--export")
      Options.Export = Value();
    else if (Argument == "--still")
      Options.Still = Number<int32_t>(Argument, Value(), 0, Rounds);
    else if (Argument == "--speed")
      Options.Speed = Number<double>(Argument, Value(), 0.25, 16);
    else if (Argument == "--fps")
      Options.Fps = Number<int32_t>(Argument, Value(), 1, 50);
    else if (Argument == "--from")
      Options.From = Number<int32_t>(Argument, Value(), 0, Rounds);
    else if (Argument == "--to")
      Options.To = Number<int32_t>(Argument, Value(), 0, Rounds);
    else if (Argument == "--play")
      Options.Play = true;
    else if (Argument == "--team1" || Argument == "--team2" || Argument == "--map")
      Options.RunOptions.insert(Options.RunOptions.end(), {Argument, Value()});
    else if (Argument == "--in-process")
      Options.RunOptions.push_back(Argument);
    else if (Argument == "--log")
      Options.Log = Value();
    else if (Argument.starts_with("-") && Argument != "-")
      throw EReplayUsage("unknown option: '" + Argument + "'");
    else if (Options.Play)
      Options.Players.push_back(Argument);
    else if (!Options.File.empty())
      throw EReplayUsage("one replay file at a time: '" + Argument + "'");
    else
      Options.File = Argument;
  }
  Check(Options);
  return Options;
}

void CheckRounds(const TReplayOptions& Options, int32_t Rounds) {
  const std::pair<const char*, std::optional<int32_t>> Asked[] = {
      {"--still", Options.Still}, {"--from", Options.From}, {"--to", Options.To}};
  for (const auto& [Option, Round] : Asked)
    if (Round && *Round > Rounds)
      throw EReplayUsage(std::string(Option) + " " + std::to_string(*Round) + ": the replay has " +
                         std::to_string(Rounds) + " rounds");
}

const char* const ReplayUsage =
    R"(Usage: arena-replay FILE
       arena-replay --export OUT.gif|OUT.webp [--speed X] [--fps N] [--from R] [--to R] FILE
       arena-replay --still ROUND --export OUT.png FILE
       arena-replay --export OUT.html FILE
       arena-replay --play [--team1 S,T,A] [--team2 S,T,A] [--map MAP] [--in-process]
                    [--log FILE] PLAYER PLAYER [PLAYER]

Shows a replay file written by arena-run --log (docs/replay-format.md) in the arena's battle view,
or renders it without any display into an animation or a picture. With --play it plays a match
between the players first, with arena-run beside this program and as arena-run plays it, and
shows it at once; Again plays it anew (after the players were rebuilt, say), Save keeps its
replay file.

The window: Space plays and pauses; Right plays one record, Shift+Right one turn; Shift+Left goes
back one turn; Home and End go to the start and the end; + and - double and halve the speed
(0.25 to 16 times); the slider goes to the start of a round. The line below the view shows the
round, the team to move, both players and, at the end, the result; the list beside the view
shows the players' notes of the round, and the view draws their marks.

  --export OUT   renders FILE offscreen into OUT: an animated GIF (.gif) or WebP (.webp), a
                 progress bar on standard error when it is a terminal; the final board stays on
                 screen for two seconds at the end. OUT.html is one web page that plays FILE
                 with the viewer's controls and the players' notes, self-contained (it works from
                 a disk or any web server); OUT.html#round=R opens it paused after round R,
                 #board shows the board alone
  --speed X      replay seconds per second of animation, 0.25 to 16 (default 1)
  --fps N        frames per second of the animation, 1 to 50 (default 25)
  --from R       starts at round R (0: the placement; default the start)
  --to R         ends after round R (default the end)
  --still ROUND  with --export OUT.png: one picture of the board after round ROUND (0: after the
                 placement)
  --play         plays a match between the PLAYERs (libraries, or "cmd:PROGRAM ARGS"), the
                 first commanding team 1, and shows it; --team1, --team2, --map and
                 --in-process are arena-run's (see arena-run --help); with --in-process the
                 players are loaded into arena-run, for a debugger
  --log FILE     with --play: the match's replay file is written to FILE (default: a file in
                 the temporary folder, removed at the end)
  --help         this text
  --version      prints "arena-replay" and the arena's version on one line

A damaged or cut-short file is shown up to its last good line, with a warning on standard error.

Exit status:
  0  shown, or written
  1  the file is no replay this program can read, or cannot be read
  2  a bad argument or option; with --play, also arena-run refusing its command line
  3  the animation or picture could not be made or written
  4  the window needs an X display and none can be reached
)";
