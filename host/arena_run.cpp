// arena-run: plays one match of the arena without a window and reports it as JSON, or with
// --serve one match for each request line it reads, as arena-tournament's worker. Run with
// --help for the command line and the exit statuses.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/uGuardedMain.h"
#include "base/uJsonText.h"
#include "base/uVersion.h"
#include "host/uRunOptions.h"
#include "host/uRunReplay.h"
#include "host/uRunReport.h"
#include "host/uServedMatches.h"
#include "maps/uMapFile.h"
#include "maps/uStandardMap.h"
#include "match/uCallTrace.h"
#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "match/uProcessPlayers.h"
#include "model/uWarField.h"
#include "protocol/uLineProcess.h"
#include "rules/uUnitManager.h"
#include "sandbox/uSandboxLevel.h"

namespace {

// Where a match's report and arena-run's own messages go: standard output and error for one
// match, the answer line of its request for --serve.
struct TRunStreams {
  std::ostream& Report;
  std::ostream& Messages;
};

int Usage(std::ostream& Messages, const std::string& Problem) {
  Messages << UsageMessage(Problem);
  return ExitUsage;
}

// The window's end request is deferred to the end of the match; here it becomes the status.
struct TRunLoader {
  explicit TRunLoader(std::ostream& Messages)
      : Hooks{[&Messages](const std::string& Message) { Messages << Message << '\n'; },
              [this] { Outdated = true; }} {}
  bool Outdated = false;
  TLoaderHooks Hooks;
};

// Today's way: the libraries in arena-run's own process. Named files are checked first.
int PlayInProcess(const TRunOptions& Options, TUnitManager& UnitManager, TRunLoader& Loader,
                  TMatchHooks MatchHooks, std::ostream& Messages, TMatchResult& Result) {
  // A named file that cannot serve loses the match for its team, before any player is called.
  for (size_t Row = 0; Row < Options.Players.size(); ++Row)
    if (const auto Reason = UnservableReason(Options.Players[Row])) {
      TFault Fault{int32_t(Row) + 1, Options.Players[Row].filename().string(), TEntry::Load, 0,
                   "cannot serve: " + *Reason};
      Result = PlaySeats(
          UnitManager, ArmyCountTexts(Options.Armies),
          [&] {
            return TSeating{{}, std::move(Fault)};
          },
          MatchHooks);
      return ExitPlayed;
    }
  MatchHooks.LoadPlayers = [&] {
    if (Options.Players.empty())
      LoadDlls(Loader.Hooks);
    else
      LoadDllFiles(DLLList, Options.Players, Loader.Hooks);
  };
  try {
    Result = PlayMatch(UnitManager, ArmyCountTexts(Options.Armies), DLLList, MatchHooks);
  } catch (const std::exception& Error) {
    Messages << "arena-run: a player failed: " << Error.what() << '\n';
    return ExitFailed;
  } catch (...) {
    Messages << "arena-run: a player failed with an error that is no std::exception\n";
    return ExitFailed;
  }
  return ExitPlayed;
}

// Each player in a process of its own.
// Their notes go into the replay.
int PlayInProcesses(const TRunOptions& Options, TUnitManager& UnitManager, TRunLoader& Loader,
                    TMatchHooks MatchHooks, std::ostream* TraceStream, TReplayRecorder& Recorder,
                    std::ostream& Messages, TMatchResult& Result) {
  TProcessOptions Process = Options.Process;
  Process.Helper = DefaultHelper();
  Process.Notes = [&Recorder](int32_t Team, TEntry Entry, TPlayerText Text) {
    Recorder.Notes(Team, EntryName(Entry), Text.Text, Text.LostBytes, Text.LostLines);
  };
  if (access(Process.Helper.c_str(), X_OK) != 0)
    return Usage(Messages, "the player program '" + Process.Helper.string() +
                               "' cannot be run; --in-process plays without it");
  if (Options.RequireFullSandbox)
    if (const uint32_t Layers = WarmFor(Process).Layers();
        (Layers & AllSandboxLayers) != AllSandboxLayers)
      return Usage(Messages, "--require-full-sandbox: the players' sandbox has " +
                                 MissingSandboxLayers(Layers) + " on this machine");
  // Every seat, library or program, is watched from its host side.
  std::optional<TCallTrace> Trace;
  if (TraceStream) {
    Trace.emplace(*TraceStream, UnitManager, Options.TraceRefusedOnly);
    Process.Watch = [&Trace](TPlayerHost& Host, int32_t Team) { Trace->Watch(Host, Team); };
    MatchHooks.TurnBegins = [&Trace, Recorded = MatchHooks.TurnBegins](int32_t Round,
                                                                       int32_t Team) {
      Trace->TurnBegins(Round);
      if (Recorded) Recorded(Round, Team);
    };
  }
  const auto LoadSeats = [&] {
    return LoadProcessSeats(Process, PluginFolder(), Options.Players, Loader.Hooks);
  };
  Result = PlaySeats(UnitManager, ArmyCountTexts(Options.Armies), LoadSeats, MatchHooks);
  return ExitPlayed;
}

// The players by their file names in team order, as the header and the report name them.
std::vector<std::string> NamedPlayers(const TRunOptions& Options) {
  std::vector<std::string> Names;
  for (const std::filesystem::path& Player : Options.Players)
    Names.push_back(IsCommandPlayer(Player.string()) ? Player.string()
                                                     : Player.filename().string());
  return Names;
}

std::string SandboxLevel(const TRunOptions& Options) {
  return Options.InProcess ? "none" : SandboxLevelName(WarmProcessFor(DefaultHelper()).Layers());
}

nlohmann::ordered_json MatchHeader(const TRunOptions& Options,
                                   const std::vector<std::string>& Players, TWarField& Field) {
  nlohmann::ordered_json Header = RunReplayHeader(Options, Players, Field);
  Header["sandbox"] = SandboxLevel(Options);
  return Header;
}

// Live: where the replay's lines go as the match goes, if anywhere.
int Run(const TRunOptions& Options, TReplacedFile* Log, std::ofstream* TraceStream,
        std::ostream* Live, const TRunStreams& Streams) {
  auto* WarField = new TWarField(8, 8);
  if (Options.Map)
    LayMap(*WarField, *Options.Map);
  else
    LayStandardMap(*WarField);
  auto* UnitManager = new TUnitManager(WarField);
  TRunLoader Loader(Streams.Messages);
  TMatchHooks MatchHooks;
  MatchHooks.Pause = nullptr;
  TReplayRecorder Recorder(*UnitManager);
  // Named players are the seats' names; the live header cannot wait for the end of the match.
  const nlohmann::ordered_json LiveHeader =
      Live ? MatchHeader(Options, NamedPlayers(Options), *WarField) : nlohmann::ordered_json();
  MatchHooks.TurnBegins = [&Recorder, Live, &LiveHeader](int32_t Round, int32_t Team) {
    Recorder.TurnBegins(Round, Team);
    if (Live) Recorder.WriteLive(*Live, LiveHeader);
  };
  MatchHooks.FinalizeBegins = [&Recorder] { Recorder.FinalizeBegins(); };
  TMatchResult Result;
  const int Played =
      Options.InProcess
          ? PlayInProcess(Options, *UnitManager, Loader, MatchHooks, Streams.Messages, Result)
          : PlayInProcesses(Options, *UnitManager, Loader, MatchHooks, TraceStream, Recorder,
                            Streams.Messages, Result);
  if (Played != ExitPlayed) return Played;
  // A player that could not be seated is still the one its team had; the report names it.
  if (Result.Players.size() < Options.Players.size()) Result.Players = NamedPlayers(Options);
  nlohmann::ordered_json Summary = MatchSummary(Result);
  Summary["sandbox"] = SandboxLevel(Options);
  if (Options.Map) Summary["map"] = Options.Map->Name;
  Streams.Report << JsonText(Summary) << std::endl;
  const nlohmann::ordered_json Header = MatchHeader(Options, Result.Players, *WarField);
  if (Live) Recorder.EndLive(*Live, LiveHeader, Summary);
  if (Log && !WriteReplay(*Log, Recorder, Header, Summary)) {
    Streams.Messages << "arena-run: the log file '" << Log->Target().string()
                     << "' could not be written: " << Log->Error() << '\n';
    return ExitLogFailed;
  }
  return Loader.Outdated ? ExitOutdated : ExitPlayed;
}

// Every file arena-run writes is checked before any is opened: none may be a player's.
void CheckOutputs(const TRunOptions& Options) {
  if (Options.LogFile) CheckOutputPath("log file", *Options.LogFile, Options.Players);
  if (Options.TraceFile) CheckOutputPath("trace file", *Options.TraceFile, Options.Players);
  if (Options.LiveFile) CheckOutputPath("live file", *Options.LiveFile, Options.Players);
  if (!Options.Process.OutputFolder) return;
  const int32_t Teams = int32_t(std::max<size_t>(2, Options.Players.size()));
  for (int32_t Team = 1; Team <= Teams; ++Team) {
    const std::filesystem::path File = PlayerOutputFile(Options.Process, Team);
    CheckOutputPath("player output", File, Options.Players);
    std::error_code Error;
    const std::filesystem::file_status Status = std::filesystem::symlink_status(File, Error);
    if (std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status))
      throw EUsageError("the player output '" + File.string() +
                        "' is no regular file; it is written only as one");
  }
}

// One match as Options ask for it, from the check of what it writes to the report.
int PlayRun(const TRunOptions& Options, const TRunStreams& Streams) {
  if (Options.Players.empty()) {
    const size_t Found = LibraryNames(PluginFolder()).size();
    if (Found < 2)
      return Usage(Streams.Messages, "no player files given, and the folder '" +
                                         PluginFolder().string() + "' holds " +
                                         std::to_string(Found) +
                                         " \"*.dll\": a match wants two players");
  }
  try {
    CheckOutputs(Options);
  } catch (const EUsageError& Error) {
    return Usage(Streams.Messages, Error.what());
  }
  std::optional<TReplacedFile> Log;
  if (Options.LogFile && !Log.emplace(*Options.LogFile).Open())
    return Usage(Streams.Messages,
                 "cannot write the log file '" + Options.LogFile->string() + "': " + Log->Error());
  std::ofstream TraceStream;
  if (Options.TraceFile) {
    TraceStream.open(*Options.TraceFile, std::ios::out | std::ios::trunc);
    if (!TraceStream)
      return Usage(Streams.Messages, "cannot write the trace file '" + Options.TraceFile->string() +
                                         "': " + std::strerror(errno));
  }
  // A pipe that a viewer reads, written in place.
  std::ofstream LiveStream;
  if (Options.LiveFile) {
    LiveStream.open(*Options.LiveFile, std::ios::out | std::ios::trunc);
    if (!LiveStream)
      return Usage(Streams.Messages, "cannot write the live file '" + Options.LiveFile->string() +
                                         "': " + std::strerror(errno));
  }
  // Started now, so that its probe of the sandbox runs while the match is set up; the matches of
  // --serve all start their players from this one.
  if (!Options.InProcess) WarmProcessFor(DefaultHelper());
  const int Status = Run(Options, Log ? &*Log : nullptr, Options.TraceFile ? &TraceStream : nullptr,
                         Options.LiveFile ? &LiveStream : nullptr, Streams);
  if (TraceStream.is_open() && !TraceStream.flush()) {
    Streams.Messages << "arena-run: the trace file '" << Options.TraceFile->string()
                     << "' could not be written\n";
    return ExitLogFailed;
  }
  return Status;
}

// A match of --serve: what a single arena-run would print and write, kept for its answer.
TServedMatch PlayServed(const TRunOptions& Options) {
  WarmProcessFor(DefaultHelper()).ExpectMoreMatches();
  std::ostringstream Report, Messages;
  const int Status = PlayRun(Options, {Report, Messages});
  return {Status, Report.str(), Messages.str()};
}

}  // namespace

static int Main(int argc, char** argv) {
  TRunOptions Options;
  try {
    Options = ParseRunOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& Error) {
    return Usage(std::cerr, Error.what());
  }
  if (Options.Help) {
    std::cout << RunHelp();
    return ExitPlayed;
  }
  if (Options.Version) {
    std::cout << VersionLine("arena-run") << '\n';
    return ExitPlayed;
  }
  if (Options.Serve) {
    ServeMatches(std::cin, std::cout, PlayServed);
    return ExitPlayed;
  }
  return PlayRun(Options, {std::cout, std::cerr});
}

int main(int argc, char** argv) {
  return GuardedMain("arena-run", ExitFailed, [&] { return Main(argc, argv); });
}
