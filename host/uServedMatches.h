// arena-run --serve: many matches in one process, for arena-tournament, which keeps one such
// process a worker for its whole run instead of starting arena-run and its warm arena-player
// (with the probe of the sandbox and the players' shared network namespace) for every match.
//
// Each line of the standard input is one request, a JSON object that holds the arguments a
// single arena-run would be given: {"arguments": ["--team1", "4,1,2", "--log", "FILE",
// "A.dll", "B.dll"]}. Each request gets one line on the standard output, in order: the very
// object the single arena-run would print when it would end with status 0, else
// {"status": N, "error": "what it would write on standard error"}, with "report" holding the
// object when there is one (statuses 3 and 4). A line that is no such request gets status 2 and
// the reason, and the next line is read as if it had not come.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "host/uRunOptions.h"

// The options of one request line. Raises EUsageError for a line that is no request, for
// arguments arena-run refuses, and for those that make no sense within a worker: --serve, --help,
// --version, and --in-process, whose libraries would stay loaded from one match to the next.
TRunOptions RequestedOptions(const std::string& Line);

// How one match went: arena-run's exit status, the line of its report (empty when it printed
// none), and what it wrote for the user, as on standard error.
struct TServedMatch {
  int Status = 0;
  std::string Report;
  std::string Messages;
};

// The line that answers a request, without its line feed.
std::string AnswerLine(const TServedMatch& Match);

// Reads requests from In to its end and answers each on Out at once, flushed: Play plays one
// match. An error Play raises answers its request with status 1 and ends nothing.
void ServeMatches(std::istream& In, std::ostream& Out,
                  const std::function<TServedMatch(const TRunOptions& Options)>& Play);
