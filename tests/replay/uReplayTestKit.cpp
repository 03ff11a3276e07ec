/*
 * Supplies one played match as a file and as a parsed replay, draws its board at a chosen record,
 * and measures how close two pictures are. The file is made on first use by running arena-run, and
 * the parsed replay is read from it once. Drawing goes through the global engine renderer, which
 * must be open by then.
 */
#include "tests/replay/uReplayTestKit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "display/uGraphics.h"
#include "replay/uReplayPlayer.h"
#include "tests/support/uAmpleBudgets.h"
#include "tests/support/uProgramRun.h"

const std::filesystem::path& TacticianRusherFile() {
  static const std::filesystem::path Path = [] {
    // The process id keeps test programs that run at the same time from sharing a file.
    const auto File = std::filesystem::temp_directory_path() /
                      ("arena-replay-" + std::to_string(getpid()) + ".jsonl");
    std::vector<std::string> Command = {ARENA_RUN, "--log", File.string()};
    Command.insert(Command.end(), AmpleBudgets.begin(), AmpleBudgets.end());
    Command.insert(Command.end(),
                   {ARENA_PLAYERS_DIR "/tactician.dll", ARENA_PLAYERS_DIR "/rusher.dll"});
    const TProgramRun Run = RunProgram(Command);
    if (Run.Status != 0) std::abort();
    std::atexit([] { std::filesystem::remove(TacticianRusherFile()); });
    return File;
  }();
  return Path;
}

const TReplay& TacticianRusherReplay() {
  static const TReplay Replay = ReadReplayFile(TacticianRusherFile());
  return Replay;
}

void UseTheProgramsFolder() {
  TacticianRusherFile();
  if (chdir(ARENA_BIN_DIR) != 0) std::abort();
  TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
}

std::vector<uint32_t> BoardAt(const TReplay& Replay, int32_t Record) {
  TReplayPlayer Player(Replay);
  Player.SeekRecord(Record);
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  Player.Frame(0);
  EngineRenderer->EndRender();
  // One 32-bit value for each pixel of the 640 by 640 view.
  std::vector<uint32_t> Pixels(640 * 640);
  EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size()));
  return Pixels;
}

namespace {

// The shift is done before the mask: pixel 0x123456 with shift 8 gives 0x34.
int Channel(uint32_t Pixel, int Shift) {
  return int(Pixel >> Shift & 255);
}

// Compares the three low bytes and ignores the top one; 0x102030 against 0x104030 gives 32.
int ChannelDifference(uint32_t A, uint32_t B) {
  int Largest = 0;
  for (int Shift = 0; Shift < 24; Shift += 8)
    Largest = std::max(Largest, std::abs(Channel(A, Shift) - Channel(B, Shift)));
  return Largest;
}

}  // namespace

double DifferenceWhereTheyDiffer(const std::vector<uint32_t>& Seen,
                                 const std::vector<uint32_t>& Expected,
                                 const std::vector<uint32_t>& Other) {
  // 255 is the largest difference a channel can have, so pictures of unequal size count as wholly
  // different.
  if (Seen.size() != Expected.size() || Expected.size() != Other.size()) return 255;
  double Sum = 0;
  size_t Pixels = 0;
  for (size_t I = 0; I < Expected.size(); ++I) {
    // A difference of exactly 64 is still left out.
    if (ChannelDifference(Expected[I], Other[I]) <= 64) continue;
    ++Pixels;
    for (int Shift = 0; Shift < 24; Shift += 8)
      Sum += std::abs(Channel(Seen[I], Shift) - Channel(Expected[I], Shift));
  }
  // Sum holds three channels for each pixel counted: one pixel that is off by 3, 6 and 0 gives 9 /
  // 3 = 3.
  return Pixels == 0 ? 255 : Sum / (3.0 * double(Pixels));
}
