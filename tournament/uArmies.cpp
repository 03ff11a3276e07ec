#include "tournament/uArmies.h"

#include <fstream>
#include <sstream>

#include "base/uInputFile.h"

namespace {

// An army set is a few lines; a file this large is none.
constexpr size_t MostArmyFileBytes = size_t(1) << 20;

}  // namespace

TArmy ArmyAt(const std::string& Text, const std::string& Where) {
  try {
    return ParseArmy(Text);
  } catch (const EArmyError& Error) {
    throw ETournamentInput(Where + ": " + Error.what());
  }
}

std::vector<TArmyPair> DefaultArmies() {
  return {{StandardArmy, StandardArmy}};
}

std::vector<TArmyPair> SymmetricArmies() {
  std::vector<TArmyPair> Pairs;
  for (int Soldiers = 0; Soldiers <= 5; ++Soldiers)
    for (int Tanks = 0; Tanks <= 2; ++Tanks)
      for (int Artillery = 0; Artillery <= 2; ++Artillery) {
        const int Units = Soldiers + Tanks + Artillery;
        const TArmy Army{{Soldiers, Tanks, Artillery}};
        if (Units >= 2 && Units <= 8) Pairs.push_back({Army, Army});
      }
  return Pairs;
}

std::vector<TArmyPair> ArmiesFromFile(const std::filesystem::path& File) {
  const auto Content = ReadInputFile(File, MostArmyFileBytes);
  if (Content.index() == 1)
    throw ETournamentInput("cannot read the army file '" + File.string() +
                           "': " + std::get<1>(Content));
  std::istringstream Stream(std::get<0>(Content));
  std::vector<TArmyPair> Pairs;
  std::string Line;
  for (int Number = 1; std::getline(Stream, Line); ++Number) {
    const std::string Where = File.string() + ":" + std::to_string(Number);
    std::istringstream Words(Line);
    std::string First, Second, Extra;
    if (!(Words >> First) || First.starts_with('#')) continue;
    if (!(Words >> Second) || (Words >> Extra))
      throw ETournamentInput(Where + ": a line wants two armies, 'S,T,A S,T,A'");
    Pairs.push_back({ArmyAt(First, Where), ArmyAt(Second, Where)});
  }
  if (Pairs.empty()) throw ETournamentInput("the army file '" + File.string() + "' has no army");
  return Pairs;
}

std::vector<TArmyPair> ArmySet(const std::string& Choice) {
  if (Choice == "default") return DefaultArmies();
  if (Choice == "symmetric") return SymmetricArmies();
  return ArmiesFromFile(Choice);
}
