// Map files: the terrain of an 8 by 8 field written as text, one line of eight cells per row of
// the view. '.' is open field, 'F' forest and 'L' lake; X grows to the right along a line and Y
// downward from line to line. Lines whose first character other than a blank is '#' are comments;
// blank lines are passed over. Nothing else is a map: the reader refuses it with a message that
// names the file and the line.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plugin_api/uInterface.h"

class TWarField;

// Cells along each side of a map.
constexpr int32_t MapSize = 8;

// A map as its file gives it.
struct TMap {
  std::string Name;  // the file's name without its extension, e.g. "standard"
  std::array<std::array<TTerrain, MapSize>, MapSize> Rows{};  // Rows[Y][X]

  TTerrain Terrain(int32_t X, int32_t Y) const { return Rows[size_t(Y)][size_t(X)]; }
  // Row Y as its line of the file, e.g. "...LL...".
  std::string Line(int32_t Y) const;
};

// A map file that cannot be played. The message begins with the file's name, and with the line
// number after a colon when one line is at fault: "maps/x.map:3: ...".
class EMapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a map from Text, the content of the file called Source; raises EMapError.
TMap ParseMap(std::string_view Text, const std::string& Source, std::string Name);

// Reads the map file at Path, named after its file; raises EMapError, also when the file cannot
// be read.
TMap ReadMapFile(const std::filesystem::path& Path);

// The character that stands for Terrain in a map file: '.', 'F' or 'L', '?' for anything else.
char TerrainLetter(TTerrain Terrain);

// Lays Map on an 8 by 8 field, every cell of it.
void LayMap(TWarField& WarField, const TMap& Map);
