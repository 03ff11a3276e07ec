// The test kit for players: puts a position written as a diagram on the arena's own rules, lets a
// player library take one turn there (or place its army), and shows what happened: the records of
// the action log, every call the player made with its answer and, for each refused command, the
// reason the rules gave, and every unit afterwards. It serves any test framework; with GoogleTest
// every value below prints itself in a failure.
//
// A diagram is the map as a map file writes it, eight lines of eight cells ('.' field, 'F' forest,
// 'L' lake), each line followed, after blanks, by the units standing in that row: '.' for none, s t
// a for a soldier, tank or artillery of team 1, S T A for team 2. Further lines say whose turn it
// is and which units are hurt; '#' starts a comment line:
//
//   turn 1
//   ........  ........
//   ........  ..s.....      a team 1 soldier on (2, 1)
//   ...LL...  ........
//   ..FFFF..  s...T...      a team 1 soldier on (0, 3), a team 2 tank on (4, 3)
//   ..FFFF..  ........
//   ...LL...  ........
//   ........  ........
//   ........  .......A
//   health 4 3 5            the unit on (4, 3) has 5 health; 0 or less: it has fallen there
//
// The units join the roster team 1 first, each team in reading order (row by row from the top,
// left to right within a row); a unit's place in the roster is its index below.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_api/uInterface.h"

namespace testkit {

// A diagram that cannot be read; the message names the line: "diagram:3: ...".
class EDiagramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A player library that the arena would not play (it does not load, lacks "Proceed2", or reports
// another release number), or one whose call faulted: it crashed, raised an error, or took more
// than a minute.
class EPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A unit as the rules hold it, unmasked.
struct TUnitView {
  int32_t Index;      // its place in the roster
  int32_t Team;       // 1 or 2
  TWarUnitType Kind;  // utSoldier, utTank or utArtillery
  TPoint Cell;        // (-1, -1) while unplaced
  int32_t Health;     // 0 or less once fallen
  bool Fallen;
  TUnitState State;    // what it did this turn
  int32_t MovePoints;  // left this turn; -1 for a unit whose team does not have the turn
};

// One record of the action log; Unit is the roster index of the unit it names.
struct TRecord {
  std::string Type;  // "atAdd", "atMove", "atShoot", "atTakeDamage", "atDie" or "atExplosion"
  TPoint Begin;
  TPoint End;
  int32_t Unit;
  int32_t Health;
};

// One call the player made, printed as the arena's trace writes it, e.g.
// "#4 utSoldier (3, 1) Move(dDown) -> false (lake)": the player's handle of the unit, the unit's
// kind and cell before the call, the call, its answer, and for a refused command the reason.
// Two calls are equal when they address the same unit (or none) with the same method, arguments
// and answer, and give the same reason; so a test writes the calls it expects as
//   testkit::TCall(2, "Move(dDown)", "false", "lake")
// and compares them with EXPECT_EQ, which prints both ways alike when they differ.
struct TCall {
  TCall() = default;
  // Unit: the roster index of the unit called, -1 for the field, the lists and "GetUnits". Call:
  // the method and its arguments as printed, "Move(dDown)" or "Shoot(3, 4)". Reason: for a refused
  // command.
  TCall(int32_t Unit, std::string_view Call, std::string Answer, std::string Reason = {});

  std::string Text;       // as the trace writes the call
  std::string Entry;      // "Proceed2", "PlaceUnits"
  int32_t Team = 0;       // the team whose player called
  std::string Method;     // "Move"
  std::string Arguments;  // "dDown"
  std::string Answer;     // "false"
  int32_t Unit = -1;      // the roster index of the unit called, or -1 for the field and the lists
  TWarUnitType Kind = utError;  // the unit's kind and cell before the call
  TPoint Cell = {-1, -1};
  bool Refused = false;  // a command (Place, Move or Shoot) that answered false
  std::string Reason;    // for a refused command, why: "lake", "taken", "fallen", ... else empty
};

// What one call of an entry point did.
struct TOutcome {
  std::vector<TRecord> Records;  // the records the call added to the action log, in order
  // Every call the player made, in order, as arena-run --trace writes them. A query repeated with
  // nothing changed in between is answered in the player's process and listed once.
  std::vector<TCall> Calls;
  std::vector<TUnitView> Units;  // the whole roster afterwards
  std::vector<std::string> Map;  // the map's rows, as a map file writes them
  int32_t Turn = 0;              // the team that had the turn; 0 during "PlaceUnits"

  // The refused commands among Calls.
  std::vector<TCall> Refusals() const;
  // The living unit on Cell afterwards, or null.
  const TUnitView* UnitAt(TPoint Cell) const;
  // The position afterwards, written as a diagram (with "turn" and "health" lines).
  std::string Diagram() const;
};

// A player library, run as the arena runs it: in a process of its own (the arena's program
// arena-player, beside the kit), which lives as long as this object, so the library's globals
// carry over from one call to the next, as they do from turn to turn in a match.
class TPlayer {
 public:
  explicit TPlayer(const std::filesystem::path& Library);
  ~TPlayer();
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  // One "Proceed2" for the team whose turn the diagram names (team 1 without a "turn" line),
  // with its units, the enemies it sees and the field, exactly as in a match.
  TOutcome Proceed(std::string_view Diagram);
  // One "PlaceUnits" for Team with a new army of the given counts, unplaced, on the diagram's
  // map and beside its units (which stand where it shows them). No team has the turn. The units
  // the player leaves unplaced stay so: the arena's own placement is not run.
  TOutcome PlaceUnits(std::string_view Diagram, int32_t Team, int32_t Soldiers, int32_t Tanks,
                      int32_t Artillery);

 private:
  struct TLoaded;
  std::unique_ptr<TLoaded> FLoaded;
};

std::ostream& operator<<(std::ostream& Out, const TUnitView& Unit);
std::ostream& operator<<(std::ostream& Out, const TRecord& Record);
std::ostream& operator<<(std::ostream& Out, const TCall& Call);
bool operator==(const TRecord& A, const TRecord& B);
bool operator==(const TCall& A, const TCall& B);

}  // namespace testkit

// GoogleTest prints a cell through this when a check fails.
inline std::ostream& operator<<(std::ostream& Out, const TPoint& Point) {
  return Out << "(" << Point.X << ", " << Point.Y << ")";
}
