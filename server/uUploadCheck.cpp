/*
 * Decides what an uploaded file is and whether it may enter the arena. KindOf goes by the first
 * bytes and the name; RefusalOf runs arena-run once and reads its exit status first, then the JSON
 * report it printed. Messages pass through Reason, which cuts them to one line and takes out the
 * file's path.
 */
#include "server/uUploadCheck.h"

#include <nlohmann/json.hpp>

#include "server/uServerStore.h"
#include "tournament/uChildProcess.h"

namespace {

constexpr int Refused = 2;
constexpr int Outdated = 3;

// The search goes on behind the inserted text, so a By that contains Word cannot loop for ever.
std::string Replaced(std::string Text, const std::string& Word, const std::string& By) {
  if (Word.empty()) return Text;
  for (size_t At = Text.find(Word); At != std::string::npos; At = Text.find(Word, At + By.size()))
    Text.replace(At, Word.size(), By);
  return Text;
}

// The first line of arena-run's message, without its name and without the server's paths.
std::string Reason(const std::string& Err, const std::filesystem::path& File) {
  std::string Line = Err.substr(0, Err.find('\n'));
  if (Line.starts_with("arena-run: ")) Line.erase(0, 11);
  // The longest phrase goes first: replacing the bare path earlier would leave "player file 'the
  // file'".
  Line = Replaced(Line, "player file '" + File.string() + "'", "the file");
  Line = Replaced(Line, File.string() + ": ", "");
  Line = Replaced(Line, File.string(), "the file");
  return Line.empty() ? "arena-run could not play it" : Line;
}

}  // namespace

std::string KindOf(const std::string& Bytes, const std::string& UploadedName) {
  // The literal is split because E and F are hex digits and would be read as part of the \x
  // escape. The bytes are tested before the name, so an ELF file called "a.py" is still a library.
  if (Bytes.starts_with("\x7f"
                        "ELF"))
    return LibraryKind;
  const std::string FirstLine = Bytes.substr(0, Bytes.find('\n'));
  if (UploadedName.ends_with(".py") ||
      (FirstLine.starts_with("#!") && FirstLine.find("python") != std::string::npos))
    return PythonKind;
  return LibraryKind;
}

std::optional<std::string> RefusalOf(const TUploadCheck& Check, const std::string& Argument,
                                     const std::filesystem::path& File) {
  std::vector<std::string> Argv = {Check.ArenaRun.string(), "--team1", "1,0,0", "--team2", "0,0,0"};
  Argv.insert(Argv.end(), Check.Options.begin(), Check.Options.end());
  // The uploaded file comes before the opponent and so plays as team 1, which the test of the
  // fault's team below relies on.
  Argv.insert(Argv.end(), {Argument, Check.Opponent.string()});
  const TChildResult Run = RunChild(Argv);
  if (Run.ExitStatus == Refused) return Reason(Run.Err, File);
  if (Run.ExitStatus == Outdated)
    return "the file reports the wrong release number: its \"GetReleaseVersion\" is missing or "
           "answers another release than the arena's";
  if (Run.ExitStatus != 0) return "arena-run could not play it: " + Reason(Run.Err, File);
  // With false as its last argument parse does not throw on bad JSON; it gives a value that is no
  // object.
  const nlohmann::json Report = nlohmann::json::parse(Run.Out, nullptr, false);
  if (!Report.is_object()) return "arena-run printed no report";
  const auto Fault = Report.find("fault");
  if (Fault == Report.end() || !Fault->is_object() || Fault->value("team", 0) != 1)
    return std::nullopt;
  const std::string Entry = Fault->value("entry", "");
  // A fault in one of these two entries does not refuse the file.
  if (Entry == "Proceed2" || Entry == "Finalize") return std::nullopt;
  return "it fails in \"" + Entry + "\": " + Reason(Fault->value("reason", ""), File);
}
