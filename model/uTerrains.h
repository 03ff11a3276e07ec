// The grounds of a cell, one row each. Map files, replay files, the protocol and the boundary's
// trace read their letters and names here, the field its costs and cover, the rules what may
// not stand on it, the battle view its picture. The rows are in the order of TTerrain, from
// tError, the outside of the field, which no file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/uRefusal.h"
#include "plugin_api/uInterface.h"

struct TTerrainKind {
  TTerrain Terrain;
  const char* Name;  // the enumerator's name ("tForest")
  char Letter;       // in map files and replay files
  const char* Word;  // for people: "forest"
  // The move points entering the cell takes from a unit; EndsMove: every point it has left.
  int32_t MoveCost;
  bool EndsMove;
  int32_t SoldierCover;  // damage points a soldier standing there is spared per hit
  TRefusal Closed;       // why no unit may stand there; rfNone where one may
  // The battle view's picture of the cell, a file of the pictures beside the program, one frame:
  // the field's is the ground under every cell, the others' are drawn over it. None outside.
  const char* Picture;
};

inline constexpr TTerrainKind TerrainKinds[] = {
    {tError, "tError", '?', "outside", 0, false, 0, rfOffField, nullptr},
    {tField, "tField", '.', "field", 1, false, 0, rfNone, "textures/field.jpg"},
    {tForest, "tForest", 'F', "forest", 0, true, 1, rfNone, "textures/wood.png"},
    {tLake, "tLake", 'L', "lake", 0, false, 0, rfLake, "textures/lake.png"},
};

// The row of Terrain; tError's for a value that names no ground.
constexpr const TTerrainKind& TerrainKind(TTerrain Terrain) {
  return size_t(Terrain) < std::size(TerrainKinds) ? TerrainKinds[Terrain] : TerrainKinds[0];
}

// The ground a file's letter stands for; nothing for a letter that is no cell's.
std::optional<TTerrain> TerrainByLetter(char Letter);

// Every letter of a cell, ".FL".
std::string TerrainLetters();

// The letters for people: "'.' (field), 'F' (forest) or 'L' (lake)".
std::string TerrainLettersDescribed();

// The names of the grounds indexed by their values, for tables of enumerators.
std::span<const char* const> TerrainNames();
