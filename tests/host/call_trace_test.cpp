// The trace of a match: every reason the rules give for a refused command, each from a real call
// answered by the boundary's host side on the real rules, as the trace writes it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "match/uCallTrace.h"
#include "rules/uUnitManager.h"
#include "tests/host/uTestArena.h"

namespace {

// A unit of the opening position; Cell (-1, -1) leaves it unplaced.
struct TOpening {
  TWarUnitType Kind;
  TPoint Cell;
  int32_t Team;
  int32_t Wound = 0;
};

// Couples a method with a function that writes its arguments, so a row can list commands whose
// arguments differ in number and type. The unit's handle is absent because it exists only once the
// host has lent the unit; Trace adds it when it builds the request.
struct TCommand {
  TMethod Method;
  // Called with the first argument slot of a fresh request.
  std::function<void(int32_t*)> Encode;
};

// The lambda runs long after this function has returned, so it must copy its arguments; capturing
// by reference would leave it reading a dead parameter. The same holds for Shoot and Place.
TCommand Move(TDirection Direction) {
  return {TMethod::Move, [=](int32_t* Slots) { EncodeAll(Slots, Direction); }};
}
TCommand Shoot(int32_t X, int32_t Y) {
  return {TMethod::Shoot, [=](int32_t* Slots) { EncodeAll(Slots, X, Y); }};
}
// The cell goes in as one TPoint, not as two numbers, which is why the trace writes Place((0, 1))
// with double brackets but Shoot(0, 5) with single ones.
TCommand Place(TPoint Cell) {
  return {TMethod::Place, [=](int32_t* Slots) { EncodeAll(Slots, Cell); }};
}

// One refusal, from the opening position to the expected trace text. Reason is compared with the
// trace and also becomes the name of the test case, so it must be unique and hold only letters,
// digits and underscores.
struct TReasonRow {
  const char* Reason;
  std::vector<TOpening> Units;  // roster entry 0 is the unit commanded
  int32_t Turn;                 // the team whose turn it is
  std::vector<TCommand> Calls;  // the last one is refused
  const char* Call;             // as the trace writes the refused one, the unit as it stood
};

// GoogleTest finds this by argument-dependent lookup and prints the reason for a row, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const TReasonRow& Row, std::ostream* Out) {
  *Out << Row.Reason;
}

class TraceReason : public ::testing::TestWithParam<TReasonRow> {
 protected:
  // Plays the row's calls through a host side watched by a trace; the trace's lines.
  std::vector<nlohmann::json> Trace(const TReasonRow& Row) {
    // Units join in the order of the row, so the one to be commanded ends up as entry 0, the entry
    // that is lent below.
    for (const TOpening& Unit : Row.Units) {
      if (Unit.Cell == TPoint{-1, -1})
        EXPECT_TRUE(Arena.Manager->AddUnit(Unit.Kind, Unit.Team));
      else
        EXPECT_TRUE(Arena.Manager->AddUnit(Unit.Kind, Unit.Cell, Unit.Team));
      // The wound goes to the last roster entry, the unit just added. Most rows deal 0; the
      // "fallen" row deals 6, enough to fell its soldier before any call is made.
      const TInternalUnitList& Roster = Arena.Manager->GetUnitsList();
      Roster.Item(Roster.Count() - 1)->TakeDamage(Unit.Wound);
    }
    // Set only after the roster is complete. Turn 0 gives no team the turn, as the two rows that
    // test Place need; "not_your_turn" sets 2 while its soldier belongs to team 1.
    Arena.Manager->SetTeamTurn(Row.Turn);
    TPlayerHost Host;
    std::ostringstream Stream;
    TCallTrace CallTrace(Stream, *Arena.Manager);
    // Watching starts before the first request, so accepted calls are traced as well as the
    // refused one. The team given here is what the test expects back in each line's "team".
    CallTrace.Watch(Host, Row.Turn);
    // The handle and the roster index are different numbers: this first loan is written as #1 in
    // the call text, while the line's "unit" is 0.
    const THandle Commanded = Host.LendUnit(Arena.Manager->GetUnitsList().Item(0));
    for (const TCommand& Command : Row.Calls) {
      // A new request for each command, with its arguments cleared, so nothing encoded for one
      // call is left over in the next.
      TRequest Request{Command.Method, Commanded, {}, {}};
      Command.Encode(Request.Arguments.data());
      Host.Answer(Request);
    }
    std::vector<nlohmann::json> Lines;
    std::istringstream Written(Stream.str());
    // The trace holds one JSON object to a line. A line that does not parse throws and so fails
    // the test.
    for (std::string Line; std::getline(Written, Line);)
      Lines.push_back(nlohmann::json::parse(Line));
    return Lines;
  }

  TArena Arena;
};

TEST_P(TraceReason, ComesFromTheRulesOwnCheck) {
  const TReasonRow& Row = GetParam();
  const std::vector<nlohmann::json> Lines = Trace(Row);
  // Must be an assertion that stops the test, because Lines.back() on an empty vector is
  // undefined.
  ASSERT_EQ(Lines.size(), Row.Calls.size()) << "one line for every call";
  const nlohmann::json& Refused = Lines.back();
  EXPECT_EQ(Refused.at("call"), Row.Call);
  EXPECT_EQ(Refused.at("answer"), "false");
  EXPECT_EQ(Refused.at("unit"), 0);
  EXPECT_EQ(Refused.at("team"), Row.Turn);
  EXPECT_EQ(Refused.at("reason"), Row.Reason);
  // Only the presence of the explanation is checked here; the wording for "not_in_line" is
  // compared in the test of a whole turn below.
  EXPECT_FALSE(Refused.at("why").get<std::string>().empty());
  // Written as I + 1 < size so that the unsigned arithmetic cannot wrap. Only the rows with two
  // calls enter the loop.
  for (size_t I = 0; I + 1 < Lines.size(); ++I)
    EXPECT_FALSE(Lines[I].contains("reason")) << "an accepted command has no reason: " << Lines[I];
}

// The expected text shows the unit as it stood before the refused call. In "no_move_points" the
// first step takes the artillery from (0, 0) to (0, 1) and uses up its move, so the second is
// written at (0, 1). "lake" steps down from (3, 1) onto (3, 2), and "not_in_line" aims from (0, 0)
// at (3, 3), which shares neither row nor column. Direction 7 has no name, so the trace writes the
// bare number.
INSTANTIATE_TEST_SUITE_P(EveryReason, TraceReason,
                         ::testing::Values(TReasonRow{"not_your_turn",
                                                      {{utSoldier, {0, 0}, 1}},
                                                      2,
                                                      {Move(dDown)},
                                                      "#1 utSoldier (0, 0) Move(dDown) -> false"},
                                           TReasonRow{"fallen",
                                                      {{utSoldier, {0, 0}, 1, 6}},
                                                      1,
                                                      {Move(dDown)},
                                                      "#1 utSoldier (0, 0) Move(dDown) -> false"},
                                           TReasonRow{"already_fired",
                                                      {{utSoldier, {0, 0}, 1}},
                                                      1,
                                                      {Shoot(0, 5), Shoot(0, 5)},
                                                      "#1 utSoldier (0, 0) Shoot(0, 5) -> false"},
                                           TReasonRow{"no_move_points",
                                                      {{utArtillery, {0, 0}, 1}},
                                                      1,
                                                      {Move(dDown), Move(dDown)},
                                                      "#1 utArtillery (0, 1) Move(dDown) -> false"},
                                           TReasonRow{"off_field",
                                                      {{utSoldier, {0, 0}, 1}},
                                                      1,
                                                      {Move(dLeft)},
                                                      "#1 utSoldier (0, 0) Move(dLeft) -> false"},
                                           TReasonRow{"lake",
                                                      {{utSoldier, {3, 1}, 1}},
                                                      1,
                                                      {Move(dDown)},
                                                      "#1 utSoldier (3, 1) Move(dDown) -> false"},
                                           TReasonRow{"taken",
                                                      {{utSoldier, {0, 0}, 1}, {utTank, {0, 1}, 2}},
                                                      1,
                                                      {Move(dDown)},
                                                      "#1 utSoldier (0, 0) Move(dDown) -> false"},
                                           TReasonRow{"not_in_line",
                                                      {{utTank, {0, 0}, 1}},
                                                      1,
                                                      {Shoot(3, 3)},
                                                      "#1 utTank (0, 0) Shoot(3, 3) -> false"},
                                           TReasonRow{"already_placed",
                                                      {{utSoldier, {0, 0}, 1}},
                                                      0,
                                                      {Place({0, 1})},
                                                      "#1 utSoldier (0, 0) Place((0, 1)) -> false"},
                                           TReasonRow{
                                               "not_edge_column",
                                               {{utSoldier, {-1, -1}, 2}},
                                               0,
                                               {Place({6, 1})},
                                               "#1 utSoldier (-1, -1) Place((6, 1)) -> false"},
                                           TReasonRow{"not_on_field",
                                                      {{utSoldier, {-1, -1}, 1}},
                                                      1,
                                                      {Shoot(0, 5)},
                                                      "#1 utSoldier (-1, -1) Shoot(0, 5) -> false"},
                                           TReasonRow{"no_such_direction",
                                                      {{utSoldier, {0, 0}, 1}},
                                                      1,
                                                      {Move(static_cast<TDirection>(7))},
                                                      "#1 utSoldier (0, 0) Move(7) -> false"}),
                         [](const ::testing::TestParamInfo<TReasonRow>& Info) {
                           return std::string(Info.param.Reason);
                         });

// The calls of one turn, through a host side watched by a trace in round 3; the trace's lines.
std::vector<nlohmann::ordered_json> TraceOfATurn(bool RefusedOnly) {
  TArena Arena;
  EXPECT_TRUE(Arena.Manager->AddUnit(utTank, {0, 4}, 1));
  Arena.Manager->SetTeamTurn(1);
  TPlayerHost Host;
  std::ostringstream Stream;
  TCallTrace CallTrace(Stream, *Arena.Manager, RefusedOnly);
  CallTrace.Watch(Host, 1);
  // The round and the entry point set here appear as "round" and "entry" in every line that
  // follows, so both must be set before the first request.
  CallTrace.TurnBegins(3);
  Host.BeginEntry(TEntry::Proceed2);
  // The order of the loans decides the numbers in the expected text: the tank becomes #1 and the
  // field #2.
  const THandle Tank = Host.LendUnit(Arena.Manager->GetUnitsList().Item(0));
  const THandle Field = Host.LendField(Arena.Field);
  TRequest Step{TMethod::Move, Tank, {}, {}};
  EncodeAll(Step.Arguments.data(), dRight);
  Host.Answer(Step);
  // Asked of the field, not of a unit, so its line carries no "unit", "kind" or "cell".
  TRequest Terrain{TMethod::Terrain, Field, {}, {}};
  EncodeAll(Terrain.Arguments.data(), int32_t(3), int32_t(3));
  Host.Answer(Terrain);
  // The step right has already taken the tank from (0, 4) to (1, 4). The target (3, 3) differs
  // from that in both column and row, so this shot is refused.
  TRequest Aside{TMethod::Shoot, Tank, {}, {}};
  EncodeAll(Aside.Arguments.data(), int32_t(3), int32_t(3));
  Host.Answer(Aside);
  std::vector<nlohmann::ordered_json> Lines;
  std::istringstream Written(Stream.str());
  for (std::string Line; std::getline(Written, Line);)
    Lines.push_back(nlohmann::ordered_json::parse(Line));
  return Lines;
}

TEST(Trace, NamesTheRoundTheEntryAndTheUnitAsItStoodBeforeEachCall) {
  // Parsed as ordered_json, which keeps the keys in the order written, so the comparison below
  // also fixes the order of the fields.
  const auto Expected = nlohmann::ordered_json::parse(R"([
    {"round": 3, "team": 1, "entry": "Proceed2", "call": "#1 utTank (0, 4) Move(dRight) -> true",
     "method": "Move", "arguments": "dRight", "answer": "true", "unit": 0, "kind": "utTank",
     "cell": [0, 4]},
    {"round": 3, "team": 1, "entry": "Proceed2", "call": "#2.Terrain(3, 3) -> tForest",
     "method": "Terrain", "arguments": "3, 3", "answer": "tForest"},
    {"round": 3, "team": 1, "entry": "Proceed2", "call": "#1 utTank (1, 4) Shoot(3, 3) -> false",
     "method": "Shoot", "arguments": "3, 3", "answer": "false", "unit": 0, "kind": "utTank",
     "cell": [1, 4], "reason": "not_in_line",
     "why": "the target is neither on the unit's row nor on its column"}
  ])");
  struct TFilterRow {
    bool RefusedOnly;
    std::vector<size_t> Kept;  // the lines of Expected
  };
  for (const TFilterRow& Row : {TFilterRow{false, {0, 1, 2}}, TFilterRow{true, {2}}}) {
    SCOPED_TRACE(Row.RefusedOnly ? "refused only" : "every call");
    std::vector<nlohmann::ordered_json> Kept;
    for (const size_t Line : Row.Kept)
      Kept.push_back(Expected[Line]);
    EXPECT_EQ(TraceOfATurn(Row.RefusedOnly), Kept);
  }
}

}  // namespace
