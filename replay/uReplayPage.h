// A replay as one self-contained web page: the replay file's text, the view's program built to
// WebAssembly, and the page's markup, style and script, all inside one HTML file that fetches
// nothing, so that it works opened from a disk and from any web server alike. The players'
// notes are text to the page: the replay is embedded as a JSON string that holds no '<' at all,
// so nothing in it can end its script element, and the page shows every text as text.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// A page that cannot be made: a part is missing, or the text is no replay.
class EReplayPageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The parts every page is made of, as the build leaves them in web/ beside the programs.
struct TPageParts {
  std::string Html;    // the page, with the places of the others marked
  std::string Style;   // its style sheet
  std::string Script;  // its controls
  std::string Engine;  // the view's program: WebAssembly and its glue in one script
};

// The parts in Folder (by default web/ beside the running program). Raises EReplayPageError.
TPageParts LoadPageParts(const std::filesystem::path& Folder = {});

// The page of the replay whose file holds ReplayText; with Caption, the caption of the
// exported animations (replay/uReplayCaption.h) below its board. Raises EReplayPageError when
// ReplayText is no replay that the page could show.
std::string ReplayPage(const std::string& ReplayText, const TPageParts& Parts,
                       bool Caption = false);

// The same with the parts beside the running program, loaded once.
std::string ReplayPage(const std::string& ReplayText, bool Caption = false);
