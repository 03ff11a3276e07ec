// arena-tournament: plays many matches between player libraries on arena-run workers, one a job
// slot for its whole run (each match its own arena-run with --in-process), keeps every result in a
// SQLite database and shows the standings. Run with --help for the command line and the exit
// statuses.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <thread>

#include "base/uGuardedMain.h"
#include "base/uJsonText.h"
#include "base/uVersion.h"
#include "tournament/uHtmlReport.h"
#include "tournament/uPlanImport.h"
#include "tournament/uReportPages.h"
#include "tournament/uResultSignature.h"
#include "tournament/uStandingsOutput.h"
#include "tournament/uTournamentPlay.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitIncomplete = 1;
constexpr int ExitBadInput = 2;

int Fail(const std::string& Problem) {
  std::cerr << "arena-tournament: " << Problem << '\n';
  return ExitBadInput;
}

TRunnerSettings RunnerSettings(const TTournamentOptions& Options) {
  const std::filesystem::path ArenaRun = ProgramFolder() / "arena-run";
  if (access(ArenaRun.c_str(), X_OK) != 0)
    throw ETournamentInput("arena-run is not beside this program: '" + ArenaRun.string() + "'");
  const bool InProcess = std::find(Options.PassOn.begin(), Options.PassOn.end(), "--in-process") !=
                         Options.PassOn.end();
  return {ArenaRun, Options.PassOn, Options.MatchTimeout.value_or(DefaultMatchTimeout), !InProcess};
}

void WriteText(const std::filesystem::path& File, const std::string& Text) {
  std::ofstream Stream(File, std::ios::out | std::ios::trunc);
  Stream << Text;
  Stream.flush();
  if (!Stream) throw ETournamentInput("cannot write '" + File.string() + "'");
}

// The report with the event and every match, each kept replay with its page.
void WriteReport(const std::filesystem::path& Report, const std::string& Name,
                 const TTournamentDb& Db, const TStandings& Standings) {
  TReportEvent Event{Name, TodayUtc(), Db.Entrants(), Db.Matches(), {}};
  TReplayPages Pages = WriteReplayPages(Event.Matches, Report.parent_path());
  for (const std::string& Problem : Pages.Problems)
    std::cerr << "arena-tournament: no replay page: " << Problem << '\n';
  Event.PageLinks = std::move(Pages.Links);
  WriteText(Report, HtmlReport(Standings, Event));
}

// Shows the standings of the database, and answers them.
TStandings ShowStandings(const TTournamentOptions& Options, const TTournamentDb& Db) {
  TStandings Standings = StandingsOf(Db);
  if (Options.Json)
    std::cout << JsonText(StandingsJson(Standings), 2) << std::endl;
  else
    std::cout << StandingsTable(Standings) << std::flush;
  if (Options.Report) WriteReport(*Options.Report, Options.Name, Db, Standings);
  return Standings;
}

// The tournament's matches still missing from the database, with their replay files.
std::vector<TMatchRecord> MissingWithReplays(const TTournamentOptions& Options,
                                             const TTournament& Tournament, TTournamentDb& Db) {
  for (const TEntrant& Entrant : Tournament.Entrants)
    Db.Register(Entrant);
  std::vector<TMatchRecord> Missing = MissingMatches(Tournament, Db);
  if (Options.Replays) {
    std::error_code Error;
    std::filesystem::create_directories(*Options.Replays, Error);
    if (Error)
      throw ETournamentInput("cannot make the replays folder '" + Options.Replays->string() + "'");
    // A replay is written beside its name and renamed once whole; the match of one that a
    // killed run left unfinished was never stored, and is played again.
    RemoveUnfinishedReplays(*Options.Replays);
    for (TMatchRecord& Match : Missing)
      Match.Replay = ReplayFile(Match, *Options.Replays);
  }
  return Missing;
}

int Play(const TTournamentOptions& Options) {
  const TTournament Tournament = PrepareTournament(Options);
  const TRunnerSettings Settings = RunnerSettings(Options);
  TTournamentDb Db(Options.Db, TTournamentDb::TMode::Write);
  const std::vector<TMatchRecord> Missing = MissingWithReplays(Options, Tournament, Db);
  const auto Mode = Options.Quiet           ? TProgress::TMode::Quiet
                    : isatty(STDERR_FILENO) ? TProgress::TMode::Live
                                            : TProgress::TMode::Plain;
  const int All = int(Tournament.Matches.size());
  TProgress Progress(std::cerr, Mode, All, All - int(Missing.size()), TProgress::TClock::now());
  CreditStored(Db, Progress);
  const unsigned Jobs =
      Options.Jobs ? Options.Jobs : std::max(1u, std::thread::hardware_concurrency());
  PlayMatches(Db, Tournament.Entrants, Missing, Settings, Jobs, Progress);
  Progress.Finish(TProgress::TClock::now());
  const TStandings Standings = ShowStandings(Options, Db);
  if (Standings.Errors == 0 && Standings.Failed == 0) return ExitDone;
  if (Standings.Errors)
    std::cerr << "arena-tournament: " << Standings.Errors
              << " matches could not be played; the next run tries them again\n";
  if (Standings.Failed)
    std::cerr << "arena-tournament: " << Standings.Failed
              << " matches could not be played twice and are not tried again\n";
  return ExitIncomplete;
}

int Plan(const TTournamentOptions& Options) {
  const TTournament Tournament = PrepareTournament(Options);
  TTournamentDb Db(Options.Db, TTournamentDb::TMode::Write);
  const std::vector<TMatchRecord> Missing = MissingWithReplays(Options, Tournament, Db);
  const std::filesystem::path Program = ProgramFolder() / "arena-tournament";
  std::vector<std::string> JobOptions = Options.PassOn;
  if (Options.MatchTimeout)
    JobOptions.insert(JobOptions.end(),
                      {"--match-timeout", std::to_string(Options.MatchTimeout->count())});
  // The key reaches the jobs in a file of their owner's, so that it shows neither in the job
  // lines nor on a command line that any user of the machine can list.
  const std::filesystem::path KeyFile = std::filesystem::absolute(PlanKeyFile(Options.PlanOut));
  JobOptions.insert(JobOptions.end(), {"--key-file", KeyFile.string()});
  const std::string Lines = PlanLines(Missing, Program, Options.Results, JobOptions);
  Db.RecordPlan(Missing);
  WriteKeyFile(KeyFile, Db.SigningKey());
  WriteText(Options.PlanOut, Lines);
  if (!Options.Quiet)
    std::cerr << "arena-tournament: " << Missing.size() << " of " << Tournament.Matches.size()
              << " matches to play, one a line in '" << Options.PlanOut.string() << "'\n";
  return ExitDone;
}

int Import(const TTournamentOptions& Options) {
  TTournamentDb Db(Options.Db, TTournamentDb::TMode::Write);
  const TImportCount Count = ImportResults(Db, Options.Results);
  for (const std::string& Problem : Count.Problems)
    std::cerr << "arena-tournament: refused: " << Problem << '\n';
  if (!Options.Quiet)
    std::cerr << "arena-tournament: " << Count.Stored << " results stored, " << Count.Kept
              << " already there, " << Count.Problems.size() << " files refused\n";
  return Count.Problems.empty() ? ExitDone : ExitIncomplete;
}

int Standings(const TTournamentOptions& Options) {
  const TTournamentDb Db(Options.Db, TTournamentDb::TMode::Read);
  ShowStandings(Options, Db);
  return ExitDone;
}

// One job of a plan: the players are read where the job runs, so a player file that differs
// there is recorded as the entrant it is, which the import refuses as no match it planned. The
// result is signed with the plan's key when the job names its file.
int Match(const TTournamentOptions& Options) {
  TMatchRecord Record;
  Record.Team1 = MakeEntrant(Options.Players[0]);
  Record.Team2 = MakeEntrant(Options.Players[1]);
  Record.Army1 = ArmyAt(Options.Army1, "--team1").Text();
  Record.Army2 = ArmyAt(Options.Army2, "--team2").Text();
  if (!Options.Map.empty()) Record.Map = Options.Map;
  if (Options.ReplayFile) Record.Replay = Options.ReplayFile->string();
  const TRunnerSettings Settings = RunnerSettings(Options);
  std::error_code Error;
  if (Options.ResultFile.has_parent_path())
    std::filesystem::create_directories(Options.ResultFile.parent_path(), Error);
  const std::string Key = Options.KeyFile ? ReadKeyFile(*Options.KeyFile) : "";
  const TMatchRecord Played = PlayOne(Record, Settings);
  WriteResultFile(Options.ResultFile, Played, Key);
  return Played.Outcome == "error" ? ExitIncomplete : ExitDone;
}

int Dispatch(const TTournamentOptions& Options) {
  switch (Options.Command) {
    case TCommand::Play:
      return Play(Options);
    case TCommand::Plan:
      return Plan(Options);
    case TCommand::Import:
      return Import(Options);
    case TCommand::Standings:
      return Standings(Options);
    case TCommand::Match:
      return Match(Options);
  }
  return ExitBadInput;
}

}  // namespace

static int Main(int argc, char** argv) {
  TTournamentOptions Options;
  try {
    Options = ParseTournamentOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& Error) {
    std::cerr << "arena-tournament: " << Error.what() << "\nTry 'arena-tournament --help'.\n";
    return ExitBadInput;
  }
  if (Options.Help) {
    std::cout << TournamentHelp();
    return ExitDone;
  }
  if (Options.Version) {
    std::cout << "arena-tournament " ARENA_VERSION "\n";
    return ExitDone;
  }
  try {
    return Dispatch(Options);
  } catch (const ETournamentInput& Error) {
    return Fail(Error.what());
  } catch (const std::exception& Error) {
    return Fail(Error.what());
  }
}

int main(int argc, char** argv) {
  return GuardedMain("arena-tournament", ExitBadInput, [&] { return Main(argc, argv); });
}
