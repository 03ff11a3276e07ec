// Drives the arena's side of the player protocol with the lines of a byte stream, as a hostile
// protocol player would: the first line answers the hello, every other one is a request within
// an entry, a "done" ends the entry and the next one begins (a few rounds of Proceed, then
// Finalize). Whatever the lines hold, the session never raises, and each of its answers is one
// line of one JSON object, as the player reads it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "base/uJsonText.h"
#include "maps/uStandardMap.h"
#include "match/uHostExports.h"
#include "model/uWarField.h"
#include "protocol/uProtocolSession.h"
#include "rules/uUnitManager.h"

namespace {

// On the standard field, team 1 (the player) and team 2 each with a soldier, a tank and an
// artillery, placed; team 1's soldier sees the enemy soldier.
class TFuzzSession {
 public:
  TFuzzSession() {
    LayStandardMap(*FField);
    FManager->AddUnit(utSoldier, {2, 1}, 1);
    FManager->AddUnit(utTank, {2, 6}, 1);
    FManager->AddUnit(utArtillery, {1, 1}, 1);
    FManager->AddUnit(utSoldier, {3, 1}, 2);
    FManager->AddUnit(utTank, {5, 6}, 2);
    FManager->AddUnit(utArtillery, {6, 7}, 2);
    SetMatchUnitManager(FManager);
    FManager->SetTeamTurn(1);
    FSession.Hello(1, FManager->GetTeamUnitsList(1), *FField);
  }

  void Play(const std::string& Lines) {
    size_t Start = 0;
    bool Hello = true;
    while (Start <= Lines.size() && FEntry < MostEntries) {
      const size_t End = std::min(Lines.find('\n', Start), Lines.size());
      const std::string Line = Lines.substr(Start, End - Start);
      Start = End + 1;
      if (Hello) {
        FSession.TakeHello(Line);
        Hello = false;
        BeginEntry();
      } else {
        Take(Line);
      }
    }
  }

 private:
  static constexpr int32_t MostEntries = 5;

  void BeginEntry() {
    if (FEntry + 1 < MostEntries)
      FSession.Proceed(FEntry + 1, FManager->GetTeamUnitsList(1), FManager->GetVisibleUnitsList(1),
                       *FField);
    else
      FSession.Finalize();
  }

  void Take(const std::string& Line) {
    const TProtocolReply Reply = FSession.Take(Line);
    if (const auto* Answer = std::get_if<TProtocolAnswer>(&Reply)) {
      const nlohmann::json Parsed = ParsedJson(Answer->Line);
      if (Parsed.is_discarded() || !Parsed.is_object() ||
          Answer->Line.find('\n') != std::string::npos)
        std::abort();
    } else if (const auto* Break = std::get_if<TProtocolBreak>(&Reply)) {
      if (Break->Problem.empty()) std::abort();
    } else if (std::holds_alternative<TProtocolDone>(Reply)) {
      FSession.EndEntry();
      ++FEntry;
      if (FEntry < MostEntries) BeginEntry();
    }
  }

  TWarField* FField = new TWarField(8, 8);
  TUnitManager* FManager = new TUnitManager(FField);
  TPlayerHost FHost;
  TProtocolSession FSession{FHost};
  int32_t FEntry = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzSession().Play(std::string(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
