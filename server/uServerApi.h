// What the server answers: the JSON API and the pages, over the HTTP side. Reads are answered
// on the HTTP threads, each with a database connection of its own, and the leaderboard from a
// copy the scheduler refreshes; uploads are checked on threads of their own, since the check
// plays a match.
#pragma once

#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/uHttpServer.h"
#include "server/uLeaderboard.h"
#include "server/uUploadCheck.h"

struct TApiSetup {
  std::string Database;
  std::filesystem::path Files;  // uploaded files by digest, where the local workers find them
  TUploadCheck Check;
  std::string Python = "/usr/bin/python3";
  size_t UploadsPerMinute = 10;
  size_t FileBytes = 16 << 20;
  unsigned CheckThreads = 2;
};

class TServerApi {
 public:
  explicit TServerApi(TApiSetup Setup);
  ~TServerApi();
  TServerApi(const TServerApi&) = delete;
  TServerApi& operator=(const TServerApi&) = delete;

  void Handle(THttpRequest Request, THttpReply Reply);
  // A new leaderboard for the pages and the API.
  void Publish(TLeaderboard Board);
  // Waits for the uploads being checked; none is taken afterwards.
  void Finish();

 private:
  struct TPublished {
    TLeaderboard Board;
    std::string Json;
    std::string Page;
  };
  THttpResponse Get(const THttpRequest& Request);
  THttpResponse Upload(const THttpRequest& Request);
  THttpResponse Matches(const THttpRequest& Request);
  THttpResponse Replay(int64_t Match);
  // The match's replay in the web replay viewer, a page of its own.
  THttpResponse ReplayView(int64_t Match);
  THttpResponse Player(int64_t Version);
  THttpResponse Match(int64_t Match);
  bool WithinRate(int64_t Author);
  std::shared_ptr<const TPublished> Published();
  TDatabase& Db();

  TApiSetup FSetup;
  boost::asio::thread_pool FChecks;
  std::mutex FMutex;
  std::shared_ptr<const TPublished> FPublished;
  std::map<int64_t, std::deque<std::chrono::steady_clock::time_point>> FUploads;
};
