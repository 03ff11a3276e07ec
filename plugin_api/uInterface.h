// The player contract of the arena: everything a player library may see, and all that its author
// needs. Compile your player against this one file, as C++17 or later, into a shared library
// whose name ends in ".dll", and drop it into the folder `dlls` beside the arena. The whole game
// from a player's side, with diagrams and the cases that surprise, is in docs/rules.md.
//
// A match, as your library lives it (all calls on one thread, one call at a time):
//   1. "GetReleaseVersion" is called once when the library is loaded; answer ReleaseVersion.
//   2. "Initialize" (optional) is called once, before placement.
//   3. "PlaceUnits" is called once with your team number and your army, none of it placed. Place
//      what you like on your edge column; the host places every unit you leave unplaced on the
//      lowest free cells of that column.
//   4. "Proceed2" is called once a round for your team, with your units, the enemies you see and
//      the field. Move and fire through the unit interfaces; the answer is ignored. A round is one
//      turn of team 1, then one of team 2; the window's caption counts rounds ("37 ходов").
//   5. "Finalize" (optional) is called once after the last round of a match that was played.
//
// The first library in the folder (in byte order of the file names) commands team 1, the second
// team 2. A team whose library is missing, or lacks "Proceed2", is still placed by the host and
// simply never has a turn; a library without "PlaceUnits" has its whole army placed by the host.
// A third library plays team 3, which has no units: it gets "Proceed2" every round with empty
// lists and nothing else.
//
// The field is 8 by 8. X is the first coordinate, drawn left to right; Y the second, drawn top to
// bottom. The field's first dimension is its "height", so Height() counts the X values (the
// columns on screen) and Width() the Y values (the rows). Team 1 deploys on column X = 0, team 2
// on column X = Height() - 1.
//
// Rules in brief. Entering a field cell costs one move point, entering a forest ends the unit's
// movement for the turn, lakes and the outside of the field cannot be entered, nor a cell holding
// a living unit. A unit that fires is done for the turn. Soldiers and tanks fire along their row or
// column and strike the first living unit among the 2 (soldier, damage 2) or 3 (tank, damage 3)
// cells next to them toward the target, whatever team it belongs to; artillery strikes all nine
// cells around any target cell for 2 each, its own cell and friends included. A soldier in a
// forest loses one point less per hit. Sight: a soldier sees the cells within 2 steps (13 cells),
// a tank the 5 by 5 square without its corners, artillery its row and column 2 cells each way;
// terrain does not block sight, and a fallen unit goes on seeing from the cell where it fell. The
// match ends after the round in which only one team (or no team) still has living units, or after
// round 1000: a team whose last unit falls still plays out that round.
#pragma once

#include <cstdint>

// --- Values -----------------------------------------------------------------------------------

// The version of this contract. "GetReleaseVersion" of a player must answer this number, or the
// arena shows "Кажется оно устарело: <file>" and ends after the match.
constexpr int32_t ReleaseVersion = 1;

// A cell of the field. (-1, -1) means no position: an unplaced unit, or an enemy you cannot see.
struct TPoint {
  int32_t X;
  int32_t Y;
};

inline bool operator==(const TPoint& A, const TPoint& B) {
  return A.X == B.X && A.Y == B.Y;
}
inline bool operator!=(const TPoint& A, const TPoint& B) {
  return !(A == B);
}

// The kind of a unit. utError is what a hidden enemy answers.
enum TWarUnitType : uint8_t {
  utError = 0,
  utSoldier = 1,    // health 6, 2 move points, line shot of 2 cells for 2
  utTank = 2,       // health 9, 3 move points, line shot of 3 cells for 3
  utArtillery = 3,  // health 4, 1 move point, 3 by 3 blast for 2 at any cell
};

// A one-cell step, and the facing of a unit on screen.
enum TDirection : uint8_t {
  dRight = 0,  // X + 1
  dLeft = 1,   // X - 1
  dUp = 2,     // Y - 1
  dDown = 3,   // Y + 1
};

// The ground of a cell.
enum TTerrain : uint8_t {
  tError = 0,   // outside the field
  tField = 1,   // costs one move point to enter
  tForest = 2,  // entering ends the move; a soldier in it loses one point less per hit
  tLake = 3,    // cannot be entered
};

// What a unit has done in its team's current turn.
enum TUnitState : uint8_t {
  usReady = 0,  // may move while it has move points, and may fire
  usMoved = 1,  // has spent its move points; may still fire
  usDone = 2,   // has fired; can do nothing more this turn
};

// An interface identifier.
struct TGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];
};

inline bool operator==(const TGUID& A, const TGUID& B) {
  if (A.D1 != B.D1 || A.D2 != B.D2 || A.D3 != B.D3) return false;
  for (int I = 0; I < 8; ++I)
    if (A.D4[I] != B.D4[I]) return false;
  return true;
}

// Answers of QueryInterface.
constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// --- Interfaces -------------------------------------------------------------------------------
// An interface of this header never changes once published: not its methods, their order, their
// arguments nor its identifier. A later arena that offers more adds a new interface with an
// identifier of its own, which a player asks for with QueryInterface on an object it holds; an
// object that lacks it answers E_NOINTERFACE. So a player built against any release keeps
// working unchanged, and ReleaseVersion stays what it is.
//
// Methods are listed in slot order; the order never changes. The host keeps the field and every
// unit alive for the whole run, so a pointer you are handed stays valid. If you keep one beyond
// the call that handed it to you, AddRef it and Release it when you drop it.

// The base of every interface.
class IInterface {
 public:
  // Answers S_OK and stores a new counted reference in *Obj when the object answers for IID;
  // otherwise E_NOINTERFACE and stores null in *Obj.
  virtual int32_t QueryInterface(const TGUID& IID, void** Obj) = 0;
  // Takes one more reference; answers the new count.
  virtual uint32_t AddRef() = 0;
  // Gives one reference back; answers the new count.
  virtual uint32_t Release() = 0;

 protected:
  ~IInterface() = default;
};

// What any team may ask of any unit. The three answers are masked while the team whose turn it is
// neither owns the unit nor sees it: (-1, -1), -1 and utError. Before the first turn (during
// "Initialize" and "PlaceUnits") no team has the turn, so even your own units answer masked.
// An enemy seen once during your turn stays readable until the next team's turn begins, even
// after it has left your sight. No turn begins after the match's last one, so during "Finalize"
// the view of the last turn still holds.
class IEnemyWarUnit : public IInterface {
 public:
  virtual TPoint GetCoordinate() = 0;      // slot 3: the unit's cell, or (-1, -1) when masked
  virtual int32_t GetHealth() = 0;         // slot 4: the unit's health, or -1 when masked
  virtual TWarUnitType GetUnitType() = 0;  // slot 5: the unit's kind, or utError when masked

 protected:
  ~IEnemyWarUnit() = default;
};

constexpr TGUID IID_IEnemyWarUnit = {
    0x44753681, 0x8DF0, 0x4C58, {0x91, 0x88, 0x06, 0xF2, 0xD9, 0x21, 0x4D, 0xAB}};

// What the owning team may ask and command. Commands answer false and change nothing when the
// rules refuse them; a refused command may be tried again at once with other arguments. Every unit
// answers QueryInterface for IID_IWarUnit, an enemy too, but its commands are then refused and
// its MovePoints is -1. A unit answers E_NOINTERFACE for IID_IEnemyWarUnit although it is one:
// IEnemyWarUnit is only reached as the base of IWarUnit.
class IWarUnit : public IEnemyWarUnit {
 public:
  // Slot 6. Places an unplaced unit on a free cell of its team's edge column (team 1: X = 0,
  // team 2: X = Height() - 1) that is not a lake. A unit that is placed already refuses. Once
  // every library's "PlaceUnits" has returned, the host places the units still unplaced, so
  // this is for "PlaceUnits".
  virtual bool Place(TPoint Coordinate) = 0;
  // Slot 7. Moves one cell if the unit is alive, has move points, belongs to the team whose turn
  // it is, and the cell lies on the field, is not a lake and holds no living unit. The move points
  // left follow the terrain entered: field costs one, forest leaves none.
  virtual bool Move(TDirection Direction) = 0;
  // Slot 8. Fires at cell (X, Y) if the unit is alive, has not fired this turn and belongs to the
  // team whose turn it is. Soldiers and tanks must aim along their row or column (else false);
  // artillery may aim anywhere. A shot that hits nothing still counts. Firing ends the unit's turn.
  virtual bool Shoot(int32_t X, int32_t Y) = 0;
  // Slot 9. Move points left this turn, or -1 unless the team whose turn it is owns the unit.
  virtual int32_t MovePoints() = 0;
  // Slot 10. Always 0: the harm a unit does is fixed by its kind.
  virtual int32_t ShotPower() = 0;
  // Slot 11. What the unit has done this turn. Never masked.
  virtual TUnitState UnitState() = 0;
  // Slot 12. The owning team, 1 or 2. Never masked.
  virtual int32_t Team() = 0;
  // Slot 13. Health, never masked; 0 or less once the unit has fallen.
  virtual int32_t Health() = 0;
  // Slot 14. The unit's kind, never masked.
  virtual TWarUnitType UnitType() = 0;
  // Slot 15. Whether the unit stands on the field.
  virtual bool IsPlaced() = 0;

 protected:
  ~IWarUnit() = default;
};

constexpr TGUID IID_IWarUnit = {
    0xCEBC0987, 0x658B, 0x4285, {0x9E, 0xDE, 0x67, 0x7C, 0xCE, 0x90, 0x98, 0x90}};

// The battlefield. Terrain is never hidden.
class IWarField : public IInterface {
 public:
  virtual int32_t Height() = 0;                        // slot 3: number of valid X values (8)
  virtual int32_t Width() = 0;                         // slot 4: number of valid Y values (8)
  virtual TTerrain Terrain(int32_t X, int32_t Y) = 0;  // slot 5: the cell's ground; tError outside

 protected:
  ~IWarField() = default;
};

constexpr TGUID IID_IWarField = {
    0xEACADD21, 0x058B, 0x40CD, {0x82, 0xFB, 0x07, 0x79, 0x5D, 0xDA, 0x18, 0x4C}};

// A list of units that belongs to the host, lent to you for the duration of one call. Read it by
// count and position; do not keep it. Your own list holds your whole team in a fixed order, fallen
// units included, and does not change during your turn. The enemy list holds the enemies your
// team sees, once for every one of your units that sees it; it is refilled in place after every
// successful move and every death, so its count can change between two reads in one call.
template <class T>
class IUnitList {
 public:
  virtual int32_t Count() const = 0;         // slot 0: the number of entries
  virtual T* Item(int32_t Index) const = 0;  // slot 1: entry Index (from 0), or null outside

 protected:
  ~IUnitList() = default;
};

using IWarUnitList = IUnitList<IWarUnit>;         // your own units
using IEnemyUnitList = IUnitList<IEnemyWarUnit>;  // the enemies in sight

// --- Entry points a player exports ------------------------------------------------------------
// Export them with C linkage under exactly these names, for example:
//   extern "C" bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
//                            IWarField* WarField) { ... }

// "PlaceUnits": your team number (1 or 2), your army, the field. No team has the turn yet, so
// your units answer their masked queries as hidden and refuse Move and Shoot; Place works.
using TPlaceProcedure = void (*)(int32_t TeamNumber, const IWarUnitList* YourUnits,
                                 IWarField* WarField);
// "Proceed2": one turn of your team. Required: a library without it is never used.
using TProceedProcedure = bool (*)(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                                   IWarField* WarField);
// "Initialize" and "Finalize": no arguments.
using TSimpleProcedure = void (*)();

// --- Functions the host exports ---------------------------------------------------------------
extern "C" {
// The host's release number, ReleaseVersion. A player exports a function of the same name and
// form: that is the one the host calls when it loads the library.
int32_t GetReleaseVersion();

// The lists of the team whose turn it is (during "Proceed2", your own): your units, the enemies in
// sight after a fresh look, and a new counted reference to the field, which you must Release. The
// field holder is overwritten, so pass an empty one; a holder passed as null is skipped. During
// "Initialize" and "PlaceUnits" no team has the turn and both lists are empty; during "Finalize"
// they are those of the team that had the last turn.
void GetUnits(const IWarUnitList** YourUnits, const IEnemyUnitList** EnemyUnits,
              IWarField** WarField);
}

// --- What the layout must be ------------------------------------------------------------------
static_assert(sizeof(TPoint) == 8, "TPoint is two 32-bit integers");
static_assert(sizeof(bool) == 1, "booleans cross the boundary as one byte");
static_assert(sizeof(TWarUnitType) == 1 && sizeof(TDirection) == 1 && sizeof(TTerrain) == 1 &&
                  sizeof(TUnitState) == 1,
              "enumerations cross the boundary as one byte");
static_assert(utArtillery == 3 && dDown == 3 && tLake == 3 && usDone == 2,
              "enumeration ordinals are fixed");
static_assert(sizeof(TGUID) == 16, "an identifier is 16 bytes");
