// The army compositions a tournament plays: each pairing of players plays every one of them.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/uArmy.h"

// Input that a tournament cannot use: a missing player, a bad army file, a database that is
// no database. The message says what is wrong and where.
class ETournamentInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Team 1's army and team 2's army. The armies belong to the sides, so when the players change
// sides each of them commands the other army.
struct TArmyPair {
  TArmy Team1;
  TArmy Team2;
  bool operator==(const TArmyPair&) const = default;
};

// The standard army a side.
std::vector<TArmyPair> DefaultArmies();

// The units of an army of the symmetric set: 2 at the least, a unit each, and 8 at the most, a
// whole edge column.
constexpr int32_t SymmetricFewestUnits = 2;
constexpr int32_t SymmetricMostUnits = 8;

// Every equal pair of armies with up to each kind's SymmetricMost of it and SymmetricFewestUnits
// to SymmetricMostUnits units a side, in the order of their counts, the last kind's fastest.
std::vector<TArmyPair> SymmetricArmies();

// The counts of the symmetric set for people: "0-5 soldiers, 0-2 tanks and 0-2 artillery".
std::string SymmetricCountsDescribed();

// "S,T,A S,T,A" a line; blank lines and lines starting with '#' are passed over. Raises
// ETournamentInput naming the file and the line for anything else.
std::vector<TArmyPair> ArmiesFromFile(const std::filesystem::path& File);

// "default", "symmetric" or the name of an army file.
std::vector<TArmyPair> ArmySet(const std::string& Choice);

// The army of "S,T,A", read as everywhere else; raises ETournamentInput with Where in the
// message.
TArmy ArmyAt(const std::string& Text, const std::string& Where);
