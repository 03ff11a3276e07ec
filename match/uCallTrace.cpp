#include "match/uCallTrace.h"

#include <string>

#include "rules/uUnitManager.h"

namespace {

bool IsCommand(TMethod Method) {
  return Method == TMethod::Place || Method == TMethod::Move || Method == TMethod::Shoot;
}

int32_t RosterIndex(const TUnitManager& UnitManager, const IWarUnit* Unit) {
  const TInternalUnitList& Roster = UnitManager.GetUnitsList();
  for (int32_t I = 0; I < Roster.Count(); ++I)
    if (static_cast<const IWarUnit*>(Roster.Item(I)) == Unit) return I;
  return -1;
}

}  // namespace

nlohmann::ordered_json TraceLine(const TUnitManager& UnitManager, const TPlayerHost& Host,
                                 int32_t Team, const TRequest& Request, const TAnswer& Answer) {
  const std::string Call = DescribeCall(Request, Answer);
  // "#4.Move(dUp) -> false": the arguments are what the parentheses hold, the answer what follows.
  const size_t Open = Call.find('('), Close = Call.find(") -> ", Open);
  nlohmann::ordered_json Line = {{"team", Team},
                                 {"call", Call},
                                 {"method", MethodShape(Request.Method).Name},
                                 {"arguments", Call.substr(Open + 1, Close - Open - 1)},
                                 {"answer", Call.substr(Close + 5)}};
  IWarUnit* Unit = Host.UnitOf(Request.Object);
  if (!Unit) return Line;
  Line["unit"] = RosterIndex(UnitManager, Unit);
  if (!IsCommand(Request.Method) || Answer.Values[0] != 0) return Line;
  // Every unit the host lends is one of the rules' own, which remember why they refused.
  const TRefusal Refusal = static_cast<IInternalWarUnit*>(Unit)->Refusal();
  Line["reason"] = RefusalName(Refusal);
  Line["why"] = RefusalText(Refusal);
  return Line;
}

void TCallTrace::Watch(TPlayerHost& Host, int32_t Team) {
  Host.SetObserver([this, &Host, Team](const TRequest& Request, const TAnswer& Answer) {
    FStream << TraceLine(FUnitManager, Host, Team, Request, Answer).dump() << '\n';
  });
}
