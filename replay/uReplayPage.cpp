#include "replay/uReplayPage.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/uExecutablePath.h"
#include "base/uHtmlText.h"
#include "replay/uReplayFile.h"
#include "replay/uReplayPlayer.h"

namespace {

std::string ReadPart(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  std::ostringstream Text;
  if (!Stream || !(Text << Stream.rdbuf()))
    throw EReplayPageError("the page's part '" + File.string() + "' cannot be read");
  return Text.str();
}

// Text as a JSON string with no '<', '>' or '&' and only ASCII: no sequence of it can end a
// script element or open a comment there.
std::string ScriptSafeJson(const std::string& Text) {
  const std::string Json =
      nlohmann::json(Text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string Safe;
  for (const char C : Json) {
    if (C == '<')
      Safe += "\\u003c";
    else if (C == '>')
      Safe += "\\u003e";
    else if (C == '&')
      Safe += "\\u0026";
    else
      Safe += C;
  }
  return Safe;
}

// A script of ours inside a script element: "</script" or "<!--" in its strings would end or
// change the element, and in a string literal "<\/" means the same as "</".
std::string ScriptSafe(std::string Script) {
  for (size_t At = 0; (At = Script.find("</", At)) != std::string::npos; At += 3)
    Script.replace(At, 2, "<\\/");
  for (size_t At = 0; (At = Script.find("<!--", At)) != std::string::npos; At += 5)
    Script.replace(At, 4, "<\\!--");
  return Script;
}

// Html with each "{{NAME}}" of Parts replaced once, in one pass, so that nothing put in is read
// again as a place.
std::string Filled(const std::string& Html,
                   const std::vector<std::pair<std::string, std::string>>& Places) {
  std::string Page;
  size_t At = 0;
  for (size_t Open; (Open = Html.find("{{", At)) != std::string::npos;) {
    const size_t Close = Html.find("}}", Open);
    if (Close == std::string::npos) break;
    const std::string Name = Html.substr(Open + 2, Close - Open - 2);
    Page += Html.substr(At, Open - At);
    bool Known = false;
    for (const auto& [Place, Text] : Places)
      if (Place == Name) {
        Page += Text;
        Known = true;
      }
    if (!Known) Page += Html.substr(Open, Close + 2 - Open);
    At = Close + 2;
  }
  return Page + Html.substr(At);
}

std::string Title(const TReplay& Replay) {
  std::string Title = PlayerName(Replay, 1) + " against " + PlayerName(Replay, 2);
  const std::string Result = ResultText(Replay);
  return Result.empty() ? Title : Title + ": " + Result;
}

}  // namespace

TPageParts LoadPageParts(const std::filesystem::path& Folder) {
  const std::filesystem::path From = Folder.empty() ? ExecutableFolder() / "web" : Folder;
  return {ReadPart(From / "replay.html"), ReadPart(From / "replay.css"),
          ReadPart(From / "replay.js"), ReadPart(From / "arena-web.js")};
}

std::string ReplayPage(const std::string& ReplayText, const TPageParts& Parts, bool Caption) {
  std::istringstream Stream(ReplayText);
  TReplay Replay;
  try {
    Replay = ReadReplay(Stream, "the replay");
  } catch (const EReplayError& Error) {
    throw EReplayPageError(Error.what());
  }
  // The page's script fills the caption in as the replay plays.
  const std::string CaptionMarkup =
      Caption ? R"(<figcaption id="caption"><span id="caption-players"></span>)"
                R"(<span id="caption-progress"></span></figcaption>)"
              : "";
  return Filled(Parts.Html, {{"TITLE", HtmlEscaped(Title(Replay))},
                             {"CAPTION", CaptionMarkup},
                             {"STYLE", Parts.Style},
                             {"REPLAY", ScriptSafeJson(ReplayText)},
                             {"ENGINE", ScriptSafe(Parts.Engine)},
                             {"SCRIPT", ScriptSafe(Parts.Script)}});
}

std::string ReplayPage(const std::string& ReplayText, bool Caption) {
  static const TPageParts Parts = LoadPageParts();
  return ReplayPage(ReplayText, Parts, Caption);
}
