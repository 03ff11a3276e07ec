// A worker plays matches from the queue until it is told to stop: it claims one, fetches the
// players' files from the database into its cache (by their digests, so each is fetched once),
// plays the match through arena-run with the server's options for it, renews its lease while
// the match runs, and stores the result with its replay and the machine it was played on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/uDatabase.h"
#include "server/uServerStore.h"

struct TWorkerSettings {
  std::string Database;            // where the queue is: an SQLite file or a PostgreSQL address
  std::filesystem::path Cache;     // players' files by digest, and replays being written
  std::filesystem::path Programs;  // the folder of arena-run, the players and the maps
  std::string Machine;             // the host's name, stored with each result
  std::string Python = "/usr/bin/python3";  // the interpreter of Python players
  int64_t LeaseSeconds = 60;
  std::chrono::milliseconds Poll{200};  // how long to wait when nothing is queued
};

// The name of this machine.
std::string MachineName();

// The player's file in the cache, fetched from the database when it is not there yet. Raises
// EDatabase when the database has no such file, std::runtime_error when it cannot be written.
std::filesystem::path CachedFile(TDatabase& Db, const std::filesystem::path& Cache,
                                 const TVersion& Version);

// How arena-run is told to play the version's file.
std::string PlayerArgument(const TVersion& Version, const std::filesystem::path& File,
                           const std::string& Python);

// Python players find the kit in the folder python beside the programs.
void OfferPythonKit(const std::filesystem::path& Programs);

// The options serve hands to every arena-run, stored in the database for every machine.
void StoreRunnerOptions(TDatabase& Db, const std::vector<std::string>& Options);
std::vector<std::string> RunnerOptions(TDatabase& Db);

// Plays matches until Stop is true; Played is called after each result is stored. Errors of the
// database are reported on standard error and the worker carries on after a pause.
void WorkUntil(const TWorkerSettings& Settings, const std::atomic<bool>& Stop,
               const std::function<void()>& Played);
