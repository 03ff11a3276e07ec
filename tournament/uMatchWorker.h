// One job slot's arena-run --serve, kept for the tournament's whole run: it plays the slot's
// matches one after another, so that arena-run's start and its warm arena-player (with the probe
// of the sandbox and the players' shared network namespace) serve them all. A worker that dies
// costs only the match it was playing, which is told as the death of a single arena-run; the next
// match starts a new worker.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tournament/uChildProcess.h"
#include "tournament/uMatchRunner.h"

class TMatchWorker {
 public:
  explicit TMatchWorker(const TRunnerSettings& Settings) : FSettings(Settings) {}
  // Ends the worker's input and waits for it to end.
  ~TMatchWorker();
  TMatchWorker(const TMatchWorker&) = delete;
  TMatchWorker& operator=(const TMatchWorker&) = delete;

  // Runs the command line of one arena-run, Argv (its program first), on the worker, and tells
  // what that arena-run would have printed and how it would have ended: a worker that dies in
  // the match is the death of that arena-run, one that overruns the match timeout is killed with
  // its players, as a single arena-run would be. The worker is started with the first match, by
  // the thread that runs it, and dies with that thread, as the players die with the worker. A
  // command line that a request cannot carry byte for byte (a file name that is no UTF-8) is run
  // as an arena-run of its own. Raises std::runtime_error when no worker can be started.
  TChildResult Run(const std::vector<std::string>& Argv);

 private:
  enum class TWait { Answered, Ended, TimedOut };

  void Start();
  // False when the worker had ended before it took the request.
  bool Sent(const std::string& Request);
  // Reads the worker's output until its next answer line, its end or the deadline, keeping the
  // end of its standard error.
  TWait Await(std::string& Answer, std::chrono::steady_clock::time_point Deadline);
  // Ends the worker's input, lets it finish within the match timeout, then reaps it; its wait
  // status.
  int Stop();
  // Kills the worker's process group, then reaps it.
  int Kill();
  void Forget();

  const TRunnerSettings& FSettings;
  pid_t FPid = -1;
  int FRequests = -1;    // the worker's standard input
  int FAnswers = -1;     // its standard output
  int FErrors = -1;      // its standard error
  std::string FPending;  // what the worker wrote after its last answer line
  std::string FErr;      // the end of what it wrote on standard error since its match began
};
