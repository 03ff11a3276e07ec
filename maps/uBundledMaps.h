// The maps that ship in the folder maps beside the programs are known by their names ("fords"),
// wherever a map is asked for; any other map by its file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The folder of the bundled maps; empty when the program's own folder cannot be told.
std::filesystem::path BundledMapsFolder();

// The name of the bundled map that File is, or nothing when it is no bundled map.
std::optional<std::string> BundledMapName(const std::filesystem::path& File);

// The file of a map given on a command line: a file of that name if there is one, else the
// bundled map of that name. Raises EMapError ("no such map: 'x' ...") naming the bundled maps.
std::filesystem::path MapFileOf(const std::string& Argument);
