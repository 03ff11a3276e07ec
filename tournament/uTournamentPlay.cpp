#include "tournament/uTournamentPlay.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "maps/uBundledMaps.h"
#include "maps/uMapFile.h"
#include "tournament/uMatchWorker.h"

namespace {

// The workers take matches in order and hand their records to the thread that owns the
// database; the first refusal stops them all.
class TWorkQueue {
 public:
  explicit TWorkQueue(const std::vector<TMatchRecord>& Matches) : FMatches(Matches) {}

  const TMatchRecord* Next() {
    if (FStopped) return nullptr;
    const size_t Index = FNext++;
    return Index < FMatches.size() ? &FMatches[Index] : nullptr;
  }

  void Deliver(TMatchRecord Record) {
    std::lock_guard Lock(FMutex);
    FDone.push_back(std::move(Record));
    FWake.notify_one();
  }

  void Stop(const std::string& Problem) {
    std::lock_guard Lock(FMutex);
    if (FProblem.empty()) FProblem = Problem;
    FStopped = true;
    FWake.notify_one();
  }

  void WorkerEnds() {
    std::lock_guard Lock(FMutex);
    ++FEnded;
    FWake.notify_one();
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
  const std::vector<TMatchRecord>& FMatches;
  std::atomic<size_t> FNext = 0;
  std::atomic<bool> FStopped = false;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<TMatchRecord> FDone;
  unsigned FEnded = 0;
  std::string FProblem;
};

void Work(TWorkQueue& Queue, const TRunnerSettings& Settings) {
  try {
    std::optional<TMatchWorker> Worker;
    if (Settings.Workers) Worker.emplace(Settings);
    while (const TMatchRecord* Match = Queue.Next())
      Queue.Deliver(Worker ? Worker->Play(*Match) : PlayOne(*Match, Settings));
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

TPlayCount PlayMatches(TTournamentDb& Db, const std::vector<TMatchRecord>& Matches,
                       const TRunnerSettings& Settings, unsigned Jobs, TProgress& Progress) {
  TWorkQueue Queue(Matches);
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
      Progress.Show(TProgress::TClock::now());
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
