#include "match/uCallTrace.h"

#include <memory>
#include <optional>
#include <string>

#include "base/uJsonText.h"
#include "model/uUnitKinds.h"
#include "rules/uUnitManager.h"

namespace {

int32_t RosterIndex(const TUnitManager& UnitManager, const IWarUnit* Unit) {
  const TInternalUnitList& Roster = UnitManager.GetUnitsList();
  for (int32_t I = 0; I < Roster.Count(); ++I)
    if (static_cast<const IWarUnit*>(Roster.Item(I)) == Unit) return I;
  return -1;
}

// The unit a call addresses, as it stood when the call came; the rules' own view, unmasked.
struct TCalledUnit {
  IInternalWarUnit* Unit;
  TWarUnitType Kind;
  TPoint Cell;
};

std::optional<TCalledUnit> CalledUnit(const TPlayerHost& Host, const TRequest& Request) {
  // Every unit the host lends is one of the rules' own.
  auto* Unit = static_cast<IInternalWarUnit*>(Host.UnitOf(Request.Object));
  if (!Unit) return std::nullopt;
  return TCalledUnit{Unit, Unit->UnitType(), Unit->Coordinate()};
}

std::string CellText(TPoint Cell) {
  return "(" + std::to_string(Cell.X) + ", " + std::to_string(Cell.Y) + ")";
}

nlohmann::ordered_json TraceLine(const TUnitManager& UnitManager, const TPlayerHost& Host,
                                 int32_t Team, int32_t Round, const TRequest& Request,
                                 const TAnswer& Answer, const std::optional<TCalledUnit>& Called) {
  std::string Call = DescribeCall(Request, Answer);
  // "#4.Move(dUp) -> false": the arguments are what the parentheses hold, the answer what follows.
  const size_t Open = Call.find('('), Close = Call.find(") -> ", Open);
  const std::string Arguments = Call.substr(Open + 1, Close - Open - 1);
  const std::string Result = Call.substr(Close + 5);
  if (Called) {
    const size_t Dot = Call.find('.');
    Call = Call.substr(0, Dot) + " " + std::string(UnitKind(Called->Kind).Name) + " " +
           CellText(Called->Cell) + " " + Call.substr(Dot + 1);
  }
  nlohmann::ordered_json Line = {{"round", Round},
                                 {"team", Team},
                                 {"entry", EntryName(Host.Entry())},
                                 {"call", Call},
                                 {"method", MethodShape(Request.Method).Name},
                                 {"arguments", Arguments},
                                 {"answer", Result}};
  if (!Called) return Line;
  Line["unit"] = RosterIndex(UnitManager, Called->Unit);
  Line["kind"] = std::string(UnitKind(Called->Kind).Name);
  Line["cell"] = {Called->Cell.X, Called->Cell.Y};
  if (!IsCommand(Request.Method) || Answer.Values[0] != 0) return Line;
  // The rules' units remember why they refused their last command.
  const TRefusal Refusal = Called->Unit->Refusal();
  Line["reason"] = RefusalName(Refusal);
  Line["why"] = RefusalText(Refusal);
  return Line;
}

}  // namespace

void WatchCalls(TPlayerHost& Host, int32_t Team, TTraceSource Source,
                std::function<void(const nlohmann::ordered_json& Line)> Sink) {
  // One call at a time crosses a host side: what the preview saw belongs to the next answer.
  auto Called = std::make_shared<std::optional<TCalledUnit>>();
  Host.SetObserver(
      [&Host, Team, Source, Sink = std::move(Sink), Called](const TRequest& Request,
                                                            const TAnswer& Answer) {
        Sink(TraceLine(Source.Rules(), Host, Team, Source.Round(), Request, Answer, *Called));
      },
      [&Host, Called](const TRequest& Request) { *Called = CalledUnit(Host, Request); });
}

void TCallTrace::Watch(TPlayerHost& Host, int32_t Team) {
  WatchCalls(Host, Team,
             {[this]() -> const TUnitManager& { return FUnitManager; }, [this] { return FRound; }},
             [this](const nlohmann::ordered_json& Line) {
               if (!FRefusedOnly || Line.contains("reason")) FStream << JsonText(Line) << '\n';
             });
}
