/*
 * Runs the worker's loop around the match queue. WorkUntil opens the database and calls PlayNext
 * again and again; PlayNext claims a match, has RecordFor bring both players' files into the
 * cache, plays it through PlayHoldingLease and stores the result. The match runs on a second
 * thread, while the database connection is used only by the worker's own. The runner's options
 * travel through the database as a JSON list, read anew for each match.
 */
#include "server/uWorker.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/uMatchQueue.h"
#include "server/uTokens.h"
#include "tournament/uMatchRunner.h"
#include "tournament/uSha256.h"

namespace {

constexpr const char* RunnerOptionsSetting = "arena_run_options";

std::string ReadAll(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

// Written beside its place and renamed into it, so that a file in the cache is always whole.
void WriteWhole(const std::filesystem::path& File, const std::string& Bytes) {
  // Process and thread are part of the name, so that two workers fetching the same file do not
  // write into one temporary.
  const std::filesystem::path Temporary =
      File.string() + ".tmp-" + std::to_string(getpid()) + "-" +
      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  {
    std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
    Stream << Bytes;
    // Flushing here brings a write error to light before the test; the destructor would swallow
    // it. The block then closes the file before it is renamed.
    Stream.flush();
    if (!Stream) throw std::runtime_error("cannot write '" + Temporary.string() + "'");
  }
  std::filesystem::rename(Temporary, File);
}

// The standard map goes by its name; another one, say "lake", becomes maps/lake.map in the
// programs' folder.
std::string MapArgument(const std::string& Map, const std::filesystem::path& Programs) {
  if (Map == StandardMap) return Map;
  return (Programs / "maps" / (Map + ".map")).string();
}

TMatchRecord RecordFor(TDatabase& Db, const TWorkerSettings& Settings, const TClaimedMatch& Match,
                       const std::string& Worker) {
  TMatchRecord Record;
  const auto Entrant = [&](const TVersion& Version) {
    return TEntrant{
        PlayerArgument(Version, CachedFile(Db, Settings.Cache, Version), Settings.Python),
        Version.Name, Version.Hash};
  };
  Record.Team1 = Entrant(Match.Team1);
  Record.Team2 = Entrant(Match.Team2);
  Record.Army1 = Match.Army1;
  Record.Army2 = Match.Army2;
  Record.Map = MapArgument(Match.Map, Settings.Programs);
  // Worker and match are both in the name, so workers sharing a cache folder keep their replays
  // apart.
  Record.Replay =
      (Settings.Cache / ("replay-" + Worker + "-" + std::to_string(Match.Id) + ".jsonl")).string();
  return Record;
}

// Plays the match on another thread while this one keeps the lease alive.
TMatchRecord PlayHoldingLease(TDatabase& Db, const TWorkerSettings& Settings,
                              const TClaimedMatch& Match, const std::string& Worker,
                              TMatchRecord Record) {
  TRunnerSettings Runner{Settings.Programs / "arena-run", RunnerOptions(Db)};
  // Record and Runner are captured by value and the options were read before the start, so this
  // thread needs nothing of Db.
  std::future<TMatchRecord> Played = std::async(std::launch::async, [Record, Runner]() {
    try {
      return PlayOne(Record, Runner);
    } catch (const std::exception& Error) {
      // The copy keeps the replay's path, so PlayNext still collects and removes what was written
      // before the error.
      TMatchRecord Failed = Record;
      Failed.Outcome = "error";
      Failed.Error = Error.what();
      return Failed;
    }
  });
  // A third of the lease: 60 seconds give a renewal every 20, which leaves time for another try
  // when one fails. The minimum of 1 matters for leases under 3 seconds, where the division gives
  // 0 and the loop would spin.
  const auto Renewal = std::chrono::seconds(std::max<int64_t>(1, Settings.LeaseSeconds / 3));
  while (Played.wait_for(Renewal) != std::future_status::ready) {
    try {
      // A failed renewal is only reported; the match plays on and the next round tries again.
      Renew(Db, Match.Id, Worker, Settings.LeaseSeconds);
    } catch (const EDatabase& Error) {
      std::cerr << "arena-server: " << Error.what() << '\n';
    }
  }
  return Played.get();
}

// False means that nothing was claimed. Once a match is claimed, a runtime error while preparing
// or playing it becomes a result with the outcome "error", so that Complete is still reached.
bool PlayNext(TDatabase& Db, const TWorkerSettings& Settings, const std::string& Worker) {
  const std::optional<TClaimedMatch> Match =
      Claim(Db, Worker, Settings.Machine, Settings.LeaseSeconds);
  if (!Match) return false;
  TMatchRecord Result;
  try {
    Result =
        PlayHoldingLease(Db, Settings, *Match, Worker, RecordFor(Db, Settings, *Match, Worker));
  } catch (const std::runtime_error& Error) {
    Result.Outcome = "error";
    Result.Error = Error.what();
  }
  std::string Replay;
  if (!Result.Replay.empty()) {
    // With an error code these calls do not throw when no replay was written; Replay then stays
    // empty.
    std::error_code Ignored;
    if (std::filesystem::is_regular_file(Result.Replay, Ignored)) Replay = ReadAll(Result.Replay);
    std::filesystem::remove(Result.Replay, Ignored);
  }
  Complete(Db, Match->Id, Worker, Result, Replay);
  return true;
}

}  // namespace

std::string MachineName() {
  // The array starts zeroed and its last byte is held back, so even a name that was cut short ends
  // in a zero.
  char Name[256] = {};
  if (gethostname(Name, sizeof Name - 1) != 0) return "unknown";
  return Name;
}

std::filesystem::path CachedFile(TDatabase& Db, const std::filesystem::path& Cache,
                                 const TVersion& Version) {
  // The kind decides the ending, so the same bytes uploaded as both kinds take two files in the
  // cache.
  const std::filesystem::path File =
      Cache / (Version.Hash + (Version.Kind == PythonKind ? ".py" : ".dll"));
  std::error_code Error;
  if (std::filesystem::is_regular_file(File, Error)) return File;
  const std::optional<std::string> Bytes = FileBytes(Db, Version.Hash);
  // The digest is checked before the file enters the cache, because a file found there is used
  // without hashing it again.
  if (!Bytes || Sha256Hex(*Bytes) != Version.Hash)
    throw EDatabase("the database lacks the file of " + Version.Name + " version " +
                    std::to_string(Version.Number));
  WriteWhole(File, *Bytes);
  return File;
}

std::string PlayerArgument(const TVersion& Version, const std::filesystem::path& File,
                           const std::string& Python) {
  if (Version.Kind == PythonKind) return "cmd:" + Python + " " + File.string();
  return File.string();
}

void OfferPythonKit(const std::filesystem::path& Programs) {
  std::error_code Error;
  // Replaces a PYTHONPATH already set, for this process and the children it starts afterwards.
  if (std::filesystem::is_directory(Programs / "python", Error))
    setenv("PYTHONPATH", (Programs / "python").c_str(), 1);
}

void StoreRunnerOptions(TDatabase& Db, const std::vector<std::string>& Options) {
  StoreSetting(Db, RunnerOptionsSetting, nlohmann::json(Options).dump());
}

// Nothing stored means no options; a stored text that is no JSON list raises, and entries that are
// no strings are skipped.
std::vector<std::string> RunnerOptions(TDatabase& Db) {
  const std::optional<std::string> Stored = Setting(Db, RunnerOptionsSetting);
  if (!Stored) return {};
  const nlohmann::json Options = nlohmann::json::parse(*Stored, nullptr, false);
  if (!Options.is_array()) throw EDatabase("the stored options for arena-run are no list");
  std::vector<std::string> Texts;
  for (const nlohmann::json& Option : Options)
    if (Option.is_string()) Texts.push_back(Option.get<std::string>());
  return Texts;
}

void WorkUntil(const TWorkerSettings& Settings, const std::atomic<bool>& Stop,
               const std::function<void()>& Played) {
  // The random digits tell apart workers that run in one process and so share machine and process
  // id.
  const std::string Worker =
      Settings.Machine + "-" + std::to_string(getpid()) + "-" + NewToken().substr(0, 8);
  while (!Stop) {
    try {
      // An EDatabase that leaves the inner loop drops this connection, and the outer loop opens a
      // new one after the pause.
      const std::unique_ptr<TDatabase> Db = OpenDatabase(Settings.Database, false);
      while (!Stop) {
        // After a match the next is claimed at once; only an empty queue waits. Stop is looked at
        // between matches, so one under way is finished and stored first.
        if (PlayNext(*Db, Settings, Worker)) {
          if (Played) Played();
        } else {
          std::this_thread::sleep_for(Settings.Poll);
        }
      }
    } catch (const EDatabase& Error) {
      std::cerr << "arena-server: " << Error.what() << '\n';
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
}
