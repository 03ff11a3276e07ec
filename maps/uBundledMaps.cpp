/*
 * Resolves a map argument to a file and a file back to its bundled name, both against the folder
 * maps beside the executable. The lookups build their paths from BundledMapsFolder, so an empty
 * result there turns bundled maps off. MapFileOf tries its argument as a path first and as a
 * bundled name second, and scans the folder only to word its error.
 */
#include "maps/uBundledMaps.h"

#include <algorithm>
#include <vector>

#include "maps/uMapFile.h"
#include "base/uExecutablePath.h"

namespace {

constexpr const char* MapExtension = ".map";

std::vector<std::string> BundledNames() {
  std::vector<std::string> Names;
  std::error_code Error;
  const std::filesystem::path Folder = BundledMapsFolder();
  if (Folder.empty()) return Names;
  // A folder that cannot be read ends the loop through Error, leaving the names found so far.
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End;
       It.increment(Error))
    if (It->path().extension() == MapExtension) Names.push_back(It->path().stem().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string Listed(const std::vector<std::string>& Names) {
  std::string Text;
  for (const std::string& Name : Names)
    Text += (Text.empty() ? "" : ", ") + Name;
  return Text.empty() ? "none" : Text;
}

}  // namespace

std::filesystem::path BundledMapsFolder() {
  const std::filesystem::path Folder = ExecutableFolder();
  return Folder.empty() ? Folder : Folder / "maps";
}

std::optional<std::string> BundledMapName(const std::filesystem::path& File) {
  const std::filesystem::path Folder = BundledMapsFolder();
  if (Folder.empty() || File.extension() != MapExtension) return std::nullopt;
  std::error_code Error;
  const std::filesystem::path Bundled = Folder / File.filename();
  // Compares the files themselves, not the spelling of their paths: a relative path to
  // maps/fords.map still gives "fords", a separate copy elsewhere does not.
  if (!std::filesystem::equivalent(File, Bundled, Error) || Error) return std::nullopt;
  return File.stem().string();
}

std::filesystem::path MapFileOf(const std::string& Argument) {
  std::error_code Error;
  // A path the system cannot follow (a loop of links, a name too long) is a file's name, and
  // reading it tells the system's reason.
  (void)std::filesystem::status(Argument, Error);
  if (Error != std::errc::no_such_file_or_directory) return Argument;
  const std::filesystem::path Folder = BundledMapsFolder();
  // A name with a folder in it is a file's name, never a bundled map's.
  if (!Folder.empty() && !Argument.empty() && Argument.find('/') == std::string::npos) {
    // Appended as text, so a name with a dot keeps it: "a.b" becomes "a.b.map".
    const std::filesystem::path Bundled = Folder / (Argument + MapExtension);
    if (std::filesystem::is_regular_file(Bundled, Error)) return Bundled;
  }
  throw EMapError("no such map: '" + Argument +
                  "' is neither a map file nor a bundled map (the bundled maps: " +
                  Listed(BundledNames()) + ")");
}
