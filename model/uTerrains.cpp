/*
 * Answers questions about the grounds from the rows of TerrainKinds alone. The letter functions
 * walk CellKinds, which leaves tError out, so '?' stands for no cell. TerrainNames keeps that row,
 * because an index there has to equal the enumerator's value.
 */
#include "model/uTerrains.h"

#include <array>

namespace {

// The grounds a cell can have: every row but tError's.
constexpr std::span<const TTerrainKind> CellKinds{TerrainKinds + 1, std::size(TerrainKinds) - 1};

constexpr auto NamesOfTerrains = [] {
  std::array<const char*, std::size(TerrainKinds)> All{};
  for (size_t I = 0; I < All.size(); ++I)
    All[I] = TerrainKinds[I].Name;
  return All;
}();

// TerrainKind indexes the table by the enumerator, so a row out of place would answer with another
// ground's costs.
static_assert(
    [] {
      for (size_t I = 0; I < std::size(TerrainKinds); ++I)
        if (size_t(TerrainKinds[I].Terrain) != I) return false;
      return true;
    }(),
    "the rows of the grounds are in the order of TTerrain");

}  // namespace

std::optional<TTerrain> TerrainByLetter(char Letter) {
  for (const TTerrainKind& Kind : CellKinds)
    if (Letter == Kind.Letter) return Kind.Terrain;
  return std::nullopt;
}

std::string TerrainLetters() {
  std::string Letters;
  for (const TTerrainKind& Kind : CellKinds)
    Letters += Kind.Letter;
  return Letters;
}

std::string TerrainLettersDescribed() {
  std::string Text;
  for (size_t I = 0; I < CellKinds.size(); ++I) {
    // With three grounds, the second gets ", " before it and the last " or ".
    if (I > 0) Text += I + 1 == CellKinds.size() ? " or " : ", ";
    Text += std::string("'") + CellKinds[I].Letter + "' (" + CellKinds[I].Word + ")";
  }
  return Text;
}

std::span<const char* const> TerrainNames() {
  return NamesOfTerrains;
}
