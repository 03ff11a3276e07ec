// The command line of arena-server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class TServerCommand { Init, AuthorAdd, AuthorList, AuthorRemove, AuthorToken, Serve, Work };

struct TServerOptions {
  TServerCommand Command = TServerCommand::Serve;
  std::filesystem::path Data;  // the data folder
  std::string Db;              // empty: DATA/server.sqlite
  std::string Author;
  std::string Listen = "127.0.0.1:8080";
  bool Public = false;
  unsigned Jobs = 1;
  std::string Schedule = "adaptive";
  size_t UploadRate = 10;
  std::optional<int64_t> KeepReplays;  // days
  int64_t LeaseSeconds = 60;
  std::filesystem::path Cache;  // work: the players' files
  std::string Python = "/usr/bin/python3";
  std::vector<std::string> RunnerOptions;  // handed on to arena-run
};

// The database's address: --db, or the SQLite file in the data folder.
std::string DatabaseOf(const TServerOptions& Options);

// Parses the command line (program name included). Prints help or the version and exits, or
// prints the problem and exits with status 2, as CLI11 does.
TServerOptions ParseServerOptions(int argc, char** argv);

// The address and port of --listen; raises std::runtime_error for one that is no address, or
// not of this machine's loopback without --public.
std::pair<std::string, uint16_t> ListenAddress(const TServerOptions& Options);
