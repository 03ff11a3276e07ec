/*
 * Turns the user's choice of armies into the list of army pairs to play. ArmySet picks the source:
 * one fixed pair, a counted-out set of equal pairs, or a text file. Text armies go through ArmyAt,
 * which turns a parse error into an ETournamentInput that says where the text came from.
 */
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
  TArmy Army;
  while (true) {
    const int32_t Units = Army.Units();
    if (Units >= SymmetricFewestUnits && Units <= SymmetricMostUnits) Pairs.push_back({Army, Army});
    // The next army: the last count that is below its kind's most goes up, those after it start
    // again from 0.
    size_t Kind = ArmyKindCount;
    // Counts up like an odometer whose digits have different limits: with limits 5, 2 and 2, the
    // counts 0,1,2 are followed by 0,2,0. Kind reaches 0 once each count stood at its limit, which
    // ends the set.
    for (; Kind > 0 && Army.Counts[Kind - 1] == ArmyKinds[Kind - 1].SymmetricMost; --Kind)
      Army.Counts[Kind - 1] = 0;
    if (Kind == 0) return Pairs;
    ++Army.Counts[Kind - 1];
  }
}

std::string SymmetricCountsDescribed() {
  std::string Text;
  for (size_t Kind = 0; Kind < ArmyKindCount; ++Kind) {
    if (Kind > 0) Text += Kind + 1 == ArmyKindCount ? " and " : ", ";
    Text += "0-" + std::to_string(ArmyKinds[Kind].SymmetricMost) + " " + ArmyKinds[Kind].Army;
  }
  return Text;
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
    // A skipped line still counts in Number, so messages give the line an editor shows. Spaces
    // before '#' are allowed.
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
  // Any other word is taken as a file name, so a misspelt set name ends as an unreadable file.
  return ArmiesFromFile(Choice);
}
