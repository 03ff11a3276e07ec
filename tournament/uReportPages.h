// The replay pages the report links: beside every kept replay file its web page (the same name,
// ".html"), made by the replay's own page maker, and the address of each from the report's
// folder, relative, so that the links hold from a disk and from a web server that serves both.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tournament/uTournamentDb.h"

struct TReplayPages {
  std::vector<std::string> Links;     // one a match, in order; empty for a match without a page
  std::vector<std::string> Problems;  // "REPLAY: why there is no page"
};

// Writes the page of every match whose replay file exists, when it is missing or older than the
// replay.
TReplayPages WriteReplayPages(const std::vector<TStoredMatch>& Matches,
                              const std::filesystem::path& ReportFolder);

// Path as a relative address: each segment percent-encoded but for the characters that need it
// nowhere, '/' between them.
std::string AddressOf(const std::filesystem::path& Path);
