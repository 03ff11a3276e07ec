#include "tournament/uArmies.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "base/uInputFile.h"
namespace {

// More units than this on a side never fit any edge column; refusing them keeps a typo from
// scheduling matches that cannot be played.
constexpr int MostOfAKind = 64;
// An army set is a few lines; a file this large is none.
constexpr size_t MostArmyFileBytes = size_t(1) << 20;

int ParseCount(std::string_view Text, const std::string& Where) {
  int Count = -1;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
  if (Error != std::errc() || End != Text.data() + Text.size() || Count < 0 || Count > MostOfAKind)
    throw ETournamentInput(Where + ": '" + std::string(Text) + "' is no count from 0 to " +
                           std::to_string(MostOfAKind));
  return Count;
}

}  // namespace

std::string TArmy::Text() const {
  return std::to_string(Soldiers) + "," + std::to_string(Tanks) + "," + std::to_string(Artillery);
}

TArmy ParseArmy(const std::string& Text, const std::string& Where) {
  const size_t First = Text.find(',');
  const size_t Second = First == std::string::npos ? First : Text.find(',', First + 1);
  if (Second == std::string::npos || Text.find(',', Second + 1) != std::string::npos)
    throw ETournamentInput(Where + ": '" + Text + "' is no army of soldiers,tanks,artillery");
  const std::string_view View(Text);
  return {ParseCount(View.substr(0, First), Where),
          ParseCount(View.substr(First + 1, Second - First - 1), Where),
          ParseCount(View.substr(Second + 1), Where)};
}

std::vector<TArmyPair> DefaultArmies() {
  const TArmy Standard{4, 1, 2};
  return {{Standard, Standard}};
}

std::vector<TArmyPair> SymmetricArmies() {
  std::vector<TArmyPair> Pairs;
  for (int Soldiers = 0; Soldiers <= 5; ++Soldiers)
    for (int Tanks = 0; Tanks <= 2; ++Tanks)
      for (int Artillery = 0; Artillery <= 2; ++Artillery) {
        const int Units = Soldiers + Tanks + Artillery;
        const TArmy Army{Soldiers, Tanks, Artillery};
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
    Pairs.push_back({ParseArmy(First, Where), ParseArmy(Second, Where)});
  }
  if (Pairs.empty()) throw ETournamentInput("the army file '" + File.string() + "' has no army");
  return Pairs;
}

std::vector<TArmyPair> ArmySet(const std::string& Choice) {
  if (Choice == "default") return DefaultArmies();
  if (Choice == "symmetric") return SymmetricArmies();
  return ArmiesFromFile(Choice);
}
