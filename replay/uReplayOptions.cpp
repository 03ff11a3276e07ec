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

void Check(const TReplayOptions& Options) {
  if (Options.Help || Options.Version) return;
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
    else if (Argument.starts_with("-") && Argument != "-")
      throw EReplayUsage("unknown option: '" + Argument + "'");
    else if (!Options.File.empty())
      throw EReplayUsage("one replay file at a time: '" + Argument + "'");
    else
      Options.File = Argument;
  }
  Check(Options);
  return Options;
}

const char* const ReplayUsage =
    R"(Usage: arena-replay FILE
       arena-replay --export OUT.gif|OUT.webp [--speed X] [--fps N] [--from R] [--to R] FILE
       arena-replay --still ROUND --export OUT.png FILE
       arena-replay --export OUT.html FILE

Shows a replay file written by arena-run --log (docs/replay-format.md) in the arena's battle view,
or renders it without any display into an animation or a picture.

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
  --help         this text
  --version      prints "arena-replay" and the arena's version on one line

A damaged or cut-short file is shown up to its last good line, with a warning on standard error.

Exit status:
  0  shown, or written
  1  the file is no replay this program can read, or cannot be read
  2  a bad argument or option
  3  the animation or picture could not be made or written
  4  the window needs an X display and none can be reached
)";
