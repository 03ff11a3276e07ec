// The arena's side of the player protocol, without the process: it writes the lines a protocol
// player reads (the hello, each entry point) and takes the lines it writes, one request at a
// time, answering each through the player's host side. The protocol is one more encoding of the
// boundary's requests, so every answer is the one the same call gets from a library player.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

#include "player_process/uPlayerHost.h"

// What one of the player's lines comes to.
struct TProtocolAnswer {
  std::string Line;  // the answer to write back
};
struct TProtocolDone {};
// A note the player asked to keep with the entry; it has no answer.
struct TProtocolNote {
  std::string Text;
};
// A line that breaks the protocol; Problem follows "line 3 of turn 12 ", e.g. "is not JSON: ...".
struct TProtocolBreak {
  std::string Problem;
};
using TProtocolReply = std::variant<TProtocolAnswer, TProtocolDone, TProtocolNote, TProtocolBreak>;

class TProtocolSession {
 public:
  static constexpr int32_t Version = 1;

  explicit TProtocolSession(TPlayerHost& Host) : FHost(Host) {}

  // The first line: the protocol, the release, the team, the field with its terrain and the
  // team's army with the handles of its units.
  std::string Hello(int32_t Team, const IWarUnitList& Army, IWarField& Field);
  // Checks the player's answer to the hello; its release number, when the line is sound. The
  // answer may name unit queries under "carry": from then on the lines that begin an entry with
  // lists and the answers to commands carry the answers of those queries for every unit of the
  // lists, which the player would otherwise ask one by one.
  std::variant<int32_t, TProtocolBreak> TakeHello(const std::string& Line);

  // The line of an entry point, with what it lends; the lists stay lent until EndEntry.
  std::string Initialize();
  std::string PlaceUnits(int32_t Team, const IWarUnitList& YourUnits, IWarField& Field);
  std::string Proceed(int32_t Round, const IWarUnitList& YourUnits,
                      const IEnemyUnitList& EnemyUnits, IWarField& Field);
  std::string Finalize();
  void EndEntry();

  TProtocolReply Take(const std::string& Line);

 private:
  struct TEntryLists {
    const IWarUnitList* Own = nullptr;
    const IEnemyUnitList* Enemies = nullptr;
    THandle OwnHandle = 0;
    THandle EnemiesHandle = 0;
  };

  TProtocolAnswer Plain(TMethod Method, const nlohmann::ordered_json& Message);
  TProtocolAnswer ListCall(TMethod Method, const nlohmann::ordered_json& Message);
  TProtocolAnswer GetUnits();
  THandle UnitNamed(const nlohmann::ordered_json& Message, TMethod Method) const;
  nlohmann::ordered_json Contents(THandle List);
  // The line Message, with the carried answers when the player asked for them.
  std::string WithCarried(nlohmann::ordered_json Message);
  nlohmann::ordered_json Carried();

  TPlayerHost& FHost;
  int32_t FTeam = 0;
  THandle FField = 0;
  TEntryLists FLists;
  std::vector<TMethod> FCarried;  // the queries named under "carry" in the hello's answer
};
