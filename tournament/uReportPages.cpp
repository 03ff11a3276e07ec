/*
 * Makes an HTML page beside the replay file of each stored match and gathers the links to the
 * pages, relative to the report's folder. WriteReplayPages adds one entry to Links for each match,
 * an empty one where there is no page, so that Links keeps step with Matches. A page no older than
 * its replay is left as it is.
 */
#include "tournament/uReportPages.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/uReplacedFile.h"
#include "replay/uReplayPage.h"

namespace {

bool IsUnreserved(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' ||
         C == '.' || C == '_' || C == '~';
}

std::string Encoded(const std::string& Segment) {
  std::string Text;
  for (const char C : Segment) {
    if (IsUnreserved(C)) {
      Text += C;
    } else {
      char Escape[4];
      // Through unsigned char, since a negative char would widen to eight hex digits and not fit
      // Escape. A space gives %20.
      std::snprintf(Escape, sizeof Escape, "%%%02X", unsigned(static_cast<unsigned char>(C)));
      Text += Escape;
    }
  }
  return Text;
}

bool IsCurrent(const std::filesystem::path& Page, const std::filesystem::path& Replay) {
  std::error_code Error;
  const auto PageTime = std::filesystem::last_write_time(Page, Error);
  if (Error) return false;
  // When the replay's time cannot be read, the call returns the smallest time and the comparison
  // holds, so Error is tested after it.
  return PageTime >= std::filesystem::last_write_time(Replay, Error) && !Error;
}

std::string ReadWhole(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  std::ostringstream Text;
  Text << Stream.rdbuf();
  return Text.str();
}

// Makes the page when it is not current; an empty answer, or why it could not be made.
std::string MadePage(const std::filesystem::path& Replay, const std::filesystem::path& Page) {
  if (IsCurrent(Page, Replay)) return "";
  try {
    TReplacedFile File(Page);
    if (!File.Open()) return File.Error();
    // A replay that ReplayPage rejects leaves by the exception, before Commit is reached.
    File.Write(ReplayPage(ReadWhole(Replay)));
    return File.Commit() ? "" : File.Error();
  } catch (const EReplayPageError& Error) {
    return Error.what();
  }
}

}  // namespace

std::string AddressOf(const std::filesystem::path& Path) {
  std::string Address;
  for (const std::filesystem::path& Segment : Path)
    Address += (Address.empty() ? "" : "/") + Encoded(Segment.string());
  return Address;
}

TReplayPages WriteReplayPages(const std::vector<TStoredMatch>& Matches,
                              const std::filesystem::path& ReportFolder) {
  TReplayPages Pages;
  // A report named without a folder is in the current one.
  const std::filesystem::path From =
      std::filesystem::absolute(ReportFolder.empty() ? std::filesystem::path(".") : ReportFolder);
  for (const TStoredMatch& Match : Matches) {
    const std::filesystem::path Replay = Match.Record.Replay;
    std::error_code Error;
    // With an error code, a path that cannot be examined counts as no replay instead of throwing.
    if (Replay.empty() || !std::filesystem::is_regular_file(Replay, Error)) {
      Pages.Links.emplace_back();
      continue;
    }
    std::filesystem::path Page = Replay;
    Page.replace_extension(".html");
    if (const std::string Problem = MadePage(Replay, Page); !Problem.empty()) {
      Pages.Problems.push_back(Replay.string() + ": " + Problem);
      Pages.Links.emplace_back();
      continue;
    }
    Pages.Links.push_back(AddressOf(std::filesystem::relative(Page, From)));
  }
  return Pages;
}
