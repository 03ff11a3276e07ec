// The binary contract with players: one-byte enumerations with fixed ordinals, one-byte booleans,
// an eight-byte cell and the interface identifiers. Compiled as C++17 and as C++20 from this one
// translation unit, which includes nothing of ours but the player header.
#include "plugin_api/uInterface.h"

#include <cstddef>
#include <cstdio>

static_assert(ReleaseVersion == 1, "the contract's release number is 1");

// The offsets are pinned beside the size because swapping X and Y would keep the 8 bytes and still
// exchange the coordinates of every cell passed across the boundary.
static_assert(sizeof(TPoint) == 8 && offsetof(TPoint, X) == 0 && offsetof(TPoint, Y) == 4,
              "a cell is X then Y, two 32-bit integers");
static_assert(sizeof(bool) == 1, "a boolean is one byte");
static_assert(sizeof(TWarUnitType) == 1 && sizeof(TDirection) == 1 && sizeof(TTerrain) == 1 &&
                  sizeof(TUnitState) == 1,
              "every shared enumeration is one byte");

static_assert(utError == 0 && utSoldier == 1 && utTank == 2 && utArtillery == 3,
              "unit kinds keep their ordinals");
static_assert(dRight == 0 && dLeft == 1 && dUp == 2 && dDown == 3,
              "directions keep their ordinals");
static_assert(tError == 0 && tField == 1 && tForest == 2 && tLake == 3,
              "terrains keep their ordinals");
static_assert(usReady == 0 && usMoved == 1 && usDone == 2, "unit states keep their ordinals");

// 0x80004002 does not fit a signed 32-bit integer, so the literal is unsigned; the cast gives the
// negative status -2147467262 that players compare with.
static_assert(S_OK == 0 && E_NOINTERFACE == static_cast<int32_t>(0x80004002u),
              "QueryInterface answers the platform's status codes");

// Being constexpr lets the assertions below call it at compile time. D4 is a reference to an array
// of exactly 8 bytes, so a tail of another length does not compile.
constexpr bool SameGuid(const TGUID& A, uint32_t D1, uint16_t D2, uint16_t D3,
                        const uint8_t (&D4)[8]) {
  if (A.D1 != D1 || A.D2 != D2 || A.D3 != D3) return false;
  for (int I = 0; I < 8; ++I)
    if (A.D4[I] != D4[I]) return false;
  return true;
}

// The tails hold the last two groups of each identifier byte by byte, in the order they are
// written: 9188-06F2D9214DAB starts 0x91, 0x88, 0x06.
constexpr uint8_t EnemyTail[8] = {0x91, 0x88, 0x06, 0xF2, 0xD9, 0x21, 0x4D, 0xAB};
constexpr uint8_t UnitTail[8] = {0x9E, 0xDE, 0x67, 0x7C, 0xCE, 0x90, 0x98, 0x90};
constexpr uint8_t FieldTail[8] = {0x82, 0xFB, 0x07, 0x79, 0x5D, 0xDA, 0x18, 0x4C};

// 4 + 2 + 2 + 8 bytes, which leaves no room for padding between the fields.
static_assert(sizeof(TGUID) == 16, "an identifier is 16 bytes");
static_assert(SameGuid(IID_IEnemyWarUnit, 0x44753681, 0x8DF0, 0x4C58, EnemyTail),
              "IEnemyWarUnit is {44753681-8DF0-4C58-9188-06F2D9214DAB}");
static_assert(SameGuid(IID_IWarUnit, 0xCEBC0987, 0x658B, 0x4285, UnitTail),
              "IWarUnit is {CEBC0987-658B-4285-9EDE-677CCE909890}");
static_assert(SameGuid(IID_IWarField, 0xEACADD21, 0x058B, 0x40CD, FieldTail),
              "IWarField is {EACADD21-058B-40CD-82FB-07795DDA184C}");

// Layout is settled at compile time above; what runs here are the comparison operators of cells
// and identifiers. Check counts failures instead of stopping, so one run reports them all.
int main() {
  int Failures = 0;
  auto Check = [&Failures](bool Holds, const char* What) {
    if (!Holds) {
      std::printf("FAILED: %s\n", What);
      ++Failures;
    }
  };
  Check(TPoint{-1, -1} == TPoint{-1, -1}, "(-1, -1) is an ordinary cell value equal to itself");
  Check(TPoint{3, 4} != TPoint{4, 3}, "X and Y are not interchangeable");
  Check(IID_IWarUnit == IID_IWarUnit, "an identifier equals itself");
  Check(!(IID_IWarUnit == IID_IEnemyWarUnit), "the unit identifiers differ");
  Check(!(IID_IWarUnit == IID_IWarField), "unit and field identifiers differ");
  return Failures == 0 ? 0 : 1;
}
