#include "tournament/uTournamentPlay.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "maps/uBundledMaps.h"
#include "maps/uMapFile.h"
#include "tournament/uMatchWorker.h"

namespace {

// The workers first check the players, then take matches in order and hand their records to the
// thread that owns the database; the first refusal stops them all, and a player that cannot
// serve stops them before any match.
class TWorkQueue {
 public:
  TWorkQueue(const std::vector<TEntrant>& Checks, const std::vector<TMatchRecord>& Matches)
      : FChecks(Checks), FMatches(Matches) {}

  // The next player to check, by its place among the checks.
  std::optional<size_t> NextCheck() {
    if (FStopped) return std::nullopt;
    const size_t Index = FNextCheck++;
    return Index < FChecks.size() ? std::optional(Index) : std::nullopt;
  }

  const TEntrant& CheckOf(size_t Index) const { return FChecks[Index]; }

  // Why the player of check Index cannot serve, if it cannot.
  void Checked(size_t Index, std::optional<std::string> Refusal) {
    std::lock_guard Lock(FMutex);
    if (Refusal) FRefusals.emplace(Index, std::move(*Refusal));
    ++FChecked;
    FWake.notify_all();
  }

  // Waits until every player has been checked; false when one cannot serve, which stops the
  // queue with the reason of the first such player, or when the queue was stopped meanwhile.
  bool ChecksPassed() {
    std::unique_lock Lock(FMutex);
    FWake.wait(Lock, [&] { return FChecked == FChecks.size() || FStopped; });
    if (!FRefusals.empty() && !FStopped) {
      const auto& [Index, Reason] = *FRefusals.begin();
      FProblem = "the player '" + FChecks[Index].File + "' cannot serve: " + Reason;
      FStopped = true;
      FWake.notify_all();
    }
    return !FStopped;
  }

  // Whether the players are still being checked: no match has been played yet.
  bool Checking() {
    std::lock_guard Lock(FMutex);
    return FChecked < FChecks.size() && !FStopped;
  }

  const TMatchRecord* Next() {
    if (FStopped) return nullptr;
    const size_t Index = FNext++;
    return Index < FMatches.size() ? &FMatches[Index] : nullptr;
  }

  void Deliver(TMatchRecord Record) {
    std::lock_guard Lock(FMutex);
    FDone.push_back(std::move(Record));
    FWake.notify_all();
  }

  void Stop(const std::string& Problem) {
    std::lock_guard Lock(FMutex);
    if (FProblem.empty()) FProblem = Problem;
    FStopped = true;
    FWake.notify_all();
  }

  void WorkerEnds() {
    std::lock_guard Lock(FMutex);
    ++FEnded;
    FWake.notify_all();
  }

  // Waits a while for records; false once every worker has ended and nothing is left.
  bool Take(std::deque<TMatchRecord>& Records, unsigned Workers, std::chrono::milliseconds Wait) {
    std::unique_lock Lock(FMutex);
    FWake.wait_for(Lock, Wait, [&] { return !FDone.empty() || FEnded == Workers; });
    Records.swap(FDone);
    return !Records.empty() || FEnded < Workers;
  }

  std::string Problem() {
    std::lock_guard Lock(FMutex);
    return FProblem;
  }

 private:
  const std::vector<TEntrant>& FChecks;
  const std::vector<TMatchRecord>& FMatches;
  std::atomic<size_t> FNextCheck = 0;
  std::atomic<size_t> FNext = 0;
  std::atomic<bool> FStopped = false;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<TMatchRecord> FDone;
  size_t FChecked = 0;
  std::map<size_t, std::string> FRefusals;  // by the place of the check
  unsigned FEnded = 0;
  std::string FProblem;
};

void Work(TWorkQueue& Queue, const TRunnerSettings& Settings) {
  try {
    std::optional<TMatchWorker> Worker;
    if (Settings.Workers) Worker.emplace(Settings);
    const auto Run = [&](const std::vector<std::string>& Argv) {
      return Worker ? Worker->Run(Argv) : RunChild(Argv, RunnerLimits(Settings));
    };
    while (const std::optional<size_t> Check = Queue.NextCheck())
      Queue.Checked(*Check,
                    CannotServeReason(Run(ServeCheckArguments(Queue.CheckOf(*Check), Settings))));
    if (Queue.ChecksPassed())
      while (const TMatchRecord* Match = Queue.Next())
        Queue.Deliver(RecordedRun(*Match, Run(RunnerArguments(*Match, Settings)), Settings));
  } catch (const std::exception& Error) {
    Queue.Stop(Error.what());
  }
  Queue.WorkerEnds();
}

void Credit(TProgress& Progress, const TMatchRecord& Record) {
  if (const std::optional<double> Points = Team1Points(Record)) {
    Progress.Credit(Record.Team1.Name, *Points);
    Progress.Credit(Record.Team2.Name, 1 - *Points);
  }
}

// A bundled map by its name, the standard map among them, wherever it was named from; any other
// map by the absolute path of its file, so that every job of a plan finds it wherever it starts.
std::string MapOf(const std::string& Argument) {
  if (Argument == StandardMap) return Argument;
  std::filesystem::path File;
  try {
    File = MapFileOf(Argument);
  } catch (const EMapError& Error) {
    throw ETournamentInput(Error.what());
  }
  if (const std::optional<std::string> Name = BundledMapName(File)) return *Name;
  return std::filesystem::absolute(File).lexically_normal().string();
}

}  // namespace

TTournament PrepareTournament(const TTournamentOptions& Options) {
  TTournament Tournament;
  std::optional<size_t> Gauntlet;
  const auto Add = [&](const std::string& Argument) {
    const TEntrant Entrant = MakeEntrant(Argument);
    for (size_t I = 0; I < Tournament.Entrants.size(); ++I)
      if (Tournament.Entrants[I] == Entrant) return I;
    Tournament.Entrants.push_back(Entrant);
    return Tournament.Entrants.size() - 1;
  };
  if (Options.Gauntlet) Gauntlet = Add(*Options.Gauntlet);
  for (const std::string& Player : Options.Players)
    Add(Player);
  if (Tournament.Entrants.size() < 2)
    throw ETournamentInput("a tournament wants at least two different players");
  std::vector<std::string> Maps;
  for (const std::string& Map : Options.Maps)
    Maps.push_back(MapOf(Map));
  if (Maps.empty()) Maps.push_back(StandardMap);
  for (const TMatchSpec& Spec :
       Schedule(Tournament.Entrants.size(), Gauntlet, ArmySet(Options.Armies), Maps))
    Tournament.Matches.push_back(RecordOf(Spec, Tournament.Entrants));
  return Tournament;
}

std::vector<TMatchRecord> MissingMatches(const TTournament& Tournament, const TTournamentDb& Db) {
  const std::set<TMatchIdentity> Played = Db.Played();
  std::vector<TMatchRecord> Missing;
  for (const TMatchRecord& Match : Tournament.Matches)
    if (!Played.contains(IdentityOf(Match))) Missing.push_back(Match);
  return Missing;
}

void CreditStored(const TTournamentDb& Db, TProgress& Progress) {
  for (const TStoredMatch& Match : Db.Matches())
    Credit(Progress, Match.Record);
}

TPlayCount PlayMatches(TTournamentDb& Db, const std::vector<TEntrant>& Checked,
                       const std::vector<TMatchRecord>& Matches, const TRunnerSettings& Settings,
                       unsigned Jobs, TProgress& Progress) {
  TWorkQueue Queue(Checked, Matches);
  const unsigned Workers = std::max(1u, std::min<unsigned>(Jobs, unsigned(Matches.size())));
  std::vector<std::thread> Threads;
  for (unsigned I = 0; I < Workers && !Matches.empty(); ++I)
    Threads.emplace_back(Work, std::ref(Queue), std::cref(Settings));
  TPlayCount Count;
  std::deque<TMatchRecord> Records;
  try {
    while (!Threads.empty() && Queue.Take(Records, Workers, TProgress::LiveInterval)) {
      for (const TMatchRecord& Record : Records) {
        if (Db.Store(Record)) ++(Record.Outcome == "error" ? Count.Errors : Count.Played);
        Credit(Progress, Record);
        Progress.MatchDone();
      }
      Records.clear();
      if (!Queue.Checking()) Progress.Show(TProgress::TClock::now());
    }
  } catch (const std::exception& Error) {
    Queue.Stop(Error.what());
  }
  for (std::thread& Thread : Threads)
    Thread.join();
  if (const std::string Problem = Queue.Problem(); !Problem.empty())
    throw ETournamentInput(Problem);
  return Count;
}
