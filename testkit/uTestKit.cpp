/*
 * Plays single entry calls of a player on positions written as diagrams and reports what came of
 * them. Proceed and PlaceUnits share one path: read the diagram, lay it out on a fresh field with
 * its rules, lend those rules out through TMatchScope, make the call in the team's seat, raise its
 * fault if there was one, and let Observe copy the result. TLoaded keeps the seats from call to
 * call, while the board is new each time. A watcher on each seat collects the calls the player
 * makes, which then move into the outcome.
 */
#include "testkit/uTestKit.h"

#include <dlfcn.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "match/uCallTrace.h"
#include "match/uHostExports.h"
#include "match/uLoader.h"
#include "model/uActionNames.h"
#include "model/uUnitKinds.h"
#include "model/uWarField.h"
#include "player_process/uPlayerProcess.h"
#include "rules/uUnitManager.h"
#include "testkit/uDiagram.h"

namespace testkit {

namespace {

const char* const StateNames[] = {"usReady", "usMoved", "usDone"};

// A value beyond the table gives "?" instead of reading past its end.
const char* Named(const char* const* Names, size_t Count, size_t Value) {
  return Value < Count ? Names[Value] : "?";
}

// The field and the rules of one position. Both pin themselves, as in the arena.
struct TBoard {
  TWarField* Field;
  TUnitManager* Manager;
};

// Units are added in the order of Position.Units, so the roster indexes in an outcome follow the
// diagram: team 1's first, each team in reading order.
TBoard Lay(const TPosition& Position) {
  TBoard Board{new TWarField(MapSize, MapSize), nullptr};
  LayMap(*Board.Field, Position.Map);
  Board.Manager = new TUnitManager(Board.Field);
  for (const TDiagramUnit& Unit : Position.Units) {
    if (!Board.Manager->AddUnit(Unit.Kind, Unit.Cell, Unit.Team))
      throw EDiagramError("diagram: no unit can stand on the lake at (" +
                          std::to_string(Unit.Cell.X) + ", " + std::to_string(Unit.Cell.Y) + ")");
    // AddUnit tells only whether it worked, so the new unit is fetched as the last of the roster.
    IInternalWarUnit* Added =
        Board.Manager->GetUnitsList().Item(Board.Manager->GetUnitsList().Count() - 1);
    // Damage is the way to a given health: a unit that starts with 10 and should have 4 takes 6.
    if (Unit.Hurt) Added->TakeDamage(Added->Health() - Unit.Health);
  }
  return Board;
}

// Both sides are compared as IInterface pointers, since one object can have different addresses
// through different bases. The answer is -1 when the unit is not on the roster.
int32_t RosterIndex(const TUnitManager& Manager, const IInterface* Unit) {
  const TInternalUnitList& Roster = Manager.GetUnitsList();
  for (int32_t I = 0; I < Roster.Count(); ++I)
    if (static_cast<const IInterface*>(Roster.Item(I)) == Unit) return I;
  return -1;
}

// Copies everything out of the rules, so the outcome does not depend on the board. Records before
// FirstRecord are left out, as they come from setting up the position and not from the player. The
// map's lines are the diagram's own.
TOutcome Observe(const TUnitManager& Manager, const TPosition& Position, int32_t FirstRecord) {
  TOutcome Outcome;
  Outcome.Turn = Manager.CurrentTeam();
  for (int32_t Y = 0; Y < MapSize; ++Y)
    Outcome.Map.push_back(Position.Map.Line(Y));
  const TActionList& Log = Manager.ActionsList();
  for (int32_t I = FirstRecord; I < Log.Count(); ++I) {
    const TAction Action = Log.Item(I);
    Outcome.Records.push_back({ActionName(Action.ActionType), Action.BeginPoint, Action.EndPoint,
                               RosterIndex(Manager, Action.FUnit.Get()), Action.Health});
  }
  const TInternalUnitList& Roster = Manager.GetUnitsList();
  for (int32_t I = 0; I < Roster.Count(); ++I) {
    IInternalWarUnit* Unit = Roster.Item(I);
    Outcome.Units.push_back({I, Unit->Team(), Unit->UnitType(), Unit->Coordinate(), Unit->Health(),
                             Unit->IsDead(), Unit->UnitState(), Unit->MovePoints()});
  }
  return Outcome;
}

// The kit plays where no match is played: it alone lends the rules to "GetUnits" meanwhile.
class TMatchScope {
 public:
  explicit TMatchScope(TUnitManager* Manager) { SetMatchUnitManager(Manager); }
  // Runs also when Check throws, so the rules are not left lent out after a fault. It sets null
  // and not the manager before, so scopes must not be nested.
  ~TMatchScope() { SetMatchUnitManager(nullptr); }
  TMatchScope(const TMatchScope&) = delete;
  TMatchScope& operator=(const TMatchScope&) = delete;
};

// The arena's player program, which lives beside the kit (in the build's program folder, and in
// the installed arena's).
std::filesystem::path PlayerProgram() {
  // dladdr names the library or program that holds this very function, and arena-player is looked
  // for in the same folder. When it finds nothing the path is empty.
  Dl_info Info{};
  if (!dladdr(reinterpret_cast<void*>(&PlayerProgram), &Info) || !Info.dli_fname) return {};
  return std::filesystem::path(Info.dli_fname).parent_path() / "arena-player";
}

// The fields read with at() must be there, or the JSON library throws. The others are optional: no
// unit gives -1, no known kind gives utError, and a call counts as refused exactly when the line
// has a "reason".
TCall CallOf(const nlohmann::ordered_json& Line) {
  TCall Call;
  Call.Text = Line.at("call");
  Call.Entry = Line.at("entry");
  Call.Team = Line.at("team");
  Call.Method = Line.at("method");
  Call.Arguments = Line.at("arguments");
  Call.Answer = Line.at("answer");
  Call.Unit = Line.value("unit", -1);
  Call.Kind = KindByName(Line.value("kind", std::string())).value_or(utError);
  if (Line.contains("cell")) Call.Cell = {Line["cell"][0], Line["cell"][1]};
  Call.Refused = Line.contains("reason");
  Call.Reason = Line.value("reason", std::string());
  return Call;
}

}  // namespace

// The player runs in a process of its own for each team it commands, as in a match, and the kit
// watches its calls where the arena does: at the boundary's host side.
struct TPlayer::TLoaded {
  std::filesystem::path Library;
  // Kept until the TPlayer goes, so a player's process, and whatever it remembers, lasts from one
  // call for its team to the next.
  std::map<int32_t, std::unique_ptr<TProcessSeat>> Seats;  // by team
  // Begin points it at the new board before each call. The watchers reach the rules through it,
  // because they outlive the board they were first used with.
  const TUnitManager* Manager = nullptr;                   // of the call under way
  std::vector<TCall> Calls;

  // The seat of Team, started the first time it is wanted.
  TProcessSeat& Seat(int32_t Team) {
    // A launch that fails leaves this entry null, so the next call for the team tries again.
    std::unique_ptr<TProcessSeat>& Seat = Seats[Team];
    if (Seat) return *Seat;
    TProcessOptions Options;
    Options.Helper = PlayerProgram();
    // A test may stop in a debugger or run under a sanitizer: budgets for people, not matches.
    Options.TurnBudget = Options.SetupBudget = std::chrono::minutes(1);
    TLaunch Launch = LaunchPlayer(Options, Library, Team);
    if (Launch.Outdated) throw EPlayerError(OutdatedMessage(Library.filename().string()));
    if (!Launch.Seat)
      throw EPlayerError(Library.string() + ": " + (Launch.Fault ? *Launch.Fault : Launch.Refusal));
    // From here on the early return above is taken, so a seat gets its watcher once. The watcher
    // holds this object's address, which must therefore stay the same while seats exist; TPlayer
    // keeps it behind a pointer.
    Seat = std::move(Launch.Seat);
    // No match is played around the kit's positions: no round.
    WatchCalls(Seat->Host(), Team,
               {[this]() -> const TUnitManager& { return *Manager; }, [] { return 0; }},
               [this](const nlohmann::ordered_json& Line) { Calls.push_back(CallOf(Line)); });
    return *Seat;
  }

  // Starts an entry call on Manager's position.
  TProcessSeat& Begin(const TUnitManager& Position, int32_t Team) {
    Manager = &Position;
    // Drops what an earlier call left behind, as one that ended in a fault never handed its calls
    // to an outcome.
    Calls.clear();
    return Seat(Team);
  }

  // Raises the fault of an entry call (a crash, an error the player raised), if it had one.
  void Check(const TFaultReason& Fault) const {
    if (Fault) throw EPlayerError(Library.filename().string() + ": " + *Fault);
  }
};

TPlayer::TPlayer(const std::filesystem::path& Library) : FLoaded(std::make_unique<TLoaded>()) {
  // Made absolute, so that a seat started later finds the library even if the working directory
  // has changed.
  FLoaded->Library = std::filesystem::absolute(Library);
  // Starting team 1's seat now makes a library that cannot be played raise here and not at the
  // first call.
  FLoaded->Seat(1);
}

// Defined here because destroying FLoaded needs the whole of TLoaded, which only this source file
// has.
TPlayer::~TPlayer() = default;

TOutcome TPlayer::Proceed(std::string_view Diagram) {
  const TPosition Position = ReadDiagram(Diagram);
  TBoard Board = Lay(Position);
  TUnitManager& Manager = *Board.Manager;
  const TMatchScope Scope(&Manager);
  Manager.SetTeamTurn(Position.Turn);
  const TEnemyUnitList& EnemyUnits = Manager.GetVisibleUnitsList(Position.Turn);
  const TWarUnitList& YourUnits = Manager.GetTeamUnitsList(Position.Turn);
  // Taken just before the entry call, so that the outcome holds only records made from then on.
  const int32_t First = Manager.ActionsList().Count();
  TProcessSeat& Seat = FLoaded->Begin(Manager, Position.Turn);
  // A fault raises here, so the test gets an EPlayerError and no half-played outcome.
  FLoaded->Check(Seat.Proceed(&YourUnits, &EnemyUnits, Board.Field));
  TOutcome Outcome = Observe(Manager, Position, First);
  Outcome.Calls = std::move(FLoaded->Calls);
  return Outcome;
}

TOutcome TPlayer::PlaceUnits(std::string_view Diagram, int32_t Team, int32_t Soldiers,
                             int32_t Tanks, int32_t Artillery) {
  const TPosition Position = ReadDiagram(Diagram);
  TBoard Board = Lay(Position);
  TUnitManager& Manager = *Board.Manager;
  // These units get no cell; giving them one is what the call under test is for. They join after
  // the diagram's own, soldiers first, then tanks, then artillery.
  for (const auto& [Kind, Count] :
       {std::pair{utSoldier, Soldiers}, {utTank, Tanks}, {utArtillery, Artillery}})
    for (int32_t I = 0; I < Count; ++I)
      Manager.AddUnit(Kind, Team);
  const TMatchScope Scope(&Manager);
  // No team is on turn during placement. Diagram() writes no turn line for 0, which the reader
  // would refuse.
  Manager.SetTeamTurn(0);
  const int32_t First = Manager.ActionsList().Count();
  TProcessSeat& Seat = FLoaded->Begin(Manager, Team);
  // A player without this entry is not called; the outcome then shows the position as it was set
  // up, with no calls.
  if (Seat.HasPlace())
    FLoaded->Check(Seat.Place(Team, &Manager.GetTeamUnitsList(Team), Board.Field));
  TOutcome Outcome = Observe(Manager, Position, First);
  Outcome.Calls = std::move(FLoaded->Calls);
  return Outcome;
}

std::vector<TCall> TOutcome::Refusals() const {
  std::vector<TCall> Refused;
  for (const TCall& Call : Calls)
    if (Call.Refused) Refused.push_back(Call);
  return Refused;
}

// Fallen units are passed over, so the answer is the living unit on the cell or null. The pointer
// leads into Units and is good only as long as the outcome is.
const TUnitView* TOutcome::UnitAt(TPoint Cell) const {
  for (const TUnitView& Unit : Units)
    if (!Unit.Fallen && Unit.Cell == Cell) return &Unit;
  return nullptr;
}

// Writes the position in the form ReadDiagram takes, with health lines only for units that are not
// at their kind's full health.
std::string TOutcome::Diagram() const {
  std::vector<std::string> Rows(Map.size(), std::string(size_t(MapSize), '.'));
  std::ostringstream Hurt;
  // Living units first, so that one standing where another fell is the one drawn.
  for (const bool Living : {true, false})
    for (const TUnitView& Unit : Units) {
      const TPoint Cell = Unit.Cell;
      const bool OnMap =
          Cell.Y >= 0 && size_t(Cell.Y) < Rows.size() && Cell.X >= 0 && Cell.X < MapSize;
      // The first pass skips the fallen and the second the living. Units without a cell on the map
      // are not drawn at all.
      if (!OnMap || Unit.Fallen == Living) continue;
      char& Letter = Rows[size_t(Cell.Y)][size_t(Cell.X)];
      // A taken cell ends it before the health line is written, so each cell has at most one such
      // line and it belongs to the unit drawn.
      if (Letter != '.') continue;
      Letter = UnitLetter(Unit.Team, Unit.Kind);
      if (Unit.Health != UnitKind(Unit.Kind).Health)
        Hurt << "health " << Cell.X << " " << Cell.Y << " " << Unit.Health << "\n";
    }
  std::ostringstream Out;
  if (Turn != 0) Out << "turn " << Turn << "\n";
  for (size_t Y = 0; Y < Map.size(); ++Y)
    Out << Map[Y] << "  " << Rows[Y] << "\n";
  Out << Hurt.str();
  return Out.str();
}

std::ostream& operator<<(std::ostream& Out, const TUnitView& Unit) {
  return Out << "#" << Unit.Index << " team " << Unit.Team << " " << UnitKind(Unit.Kind).Name
             << " at " << Unit.Cell << " health " << Unit.Health << (Unit.Fallen ? " fallen " : " ")
             << Named(StateNames, std::size(StateNames), Unit.State) << " move points "
             << Unit.MovePoints;
}

std::ostream& operator<<(std::ostream& Out, const TRecord& Record) {
  return Out << Record.Type << " " << Record.Begin << "->" << Record.End << " unit " << Record.Unit
             << " health " << Record.Health;
}

// Builds a call to compare with the watched ones: "Move(3,4)" gives the method "Move" and the
// arguments "3,4". A reason that is not empty makes it a refused call. Refused must be set before
// Reason takes the parameter's text, so the order in which the class declares the two matters.
TCall::TCall(int32_t Unit, std::string_view Call, std::string Answer, std::string Reason)
    : Answer(std::move(Answer)), Unit(Unit), Refused(!Reason.empty()), Reason(std::move(Reason)) {
  const size_t Open = Call.find('(');
  Method = Call.substr(0, Open);
  if (Open != std::string_view::npos && Call.back() == ')')
    Arguments = Call.substr(Open + 1, Call.size() - Open - 2);
  // The parameter Answer was moved from above, so the text has to come from the member.
  Text = (Unit < 0 ? std::string() : "unit " + std::to_string(Unit) + " ") + std::string(Call) +
         " -> " + this->Answer;
}

std::ostream& operator<<(std::ostream& Out, const TCall& Call) {
  Out << Call.Text;
  if (Call.Refused) Out << " (" << Call.Reason << ")";
  return Out;
}

// Entry, Team, Kind and Cell do not count, as the constructor above is not given them and a
// watched call has them filled in.
bool operator==(const TCall& A, const TCall& B) {
  return A.Unit == B.Unit && A.Method == B.Method && A.Arguments == B.Arguments &&
         A.Answer == B.Answer && A.Reason == B.Reason;
}

bool operator==(const TRecord& A, const TRecord& B) {
  return A.Type == B.Type && A.Begin == B.Begin && A.End == B.End && A.Unit == B.Unit &&
         A.Health == B.Health;
}

}  // namespace testkit
