// The length a side spins for one kind of wait: it starts at its ceiling, halves when spinning did
// not pay and is back at the ceiling once it did, and never leaves its bounds however the waits
// run.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "player_process/uSpinLength.h"

namespace {

using std::chrono::microseconds;

constexpr microseconds Ceiling{640};
constexpr microseconds Floor = Ceiling / 64;

struct TWait {
  TSpinEnd End;
  microseconds Waited;
};

struct TSpinCase {
  const char* Name;
  std::vector<TWait> Waits;
  microseconds Length;  // after the waits
};

class SpinLengthTest : public ::testing::TestWithParam<TSpinCase> {};

TEST_P(SpinLengthTest, FollowsTheWaits) {
  TSpinLength Spin(Ceiling);
  for (const TWait& Wait : GetParam().Waits) {
    Spin.Fit(Wait.End, Wait.Waited);
    EXPECT_GE(Spin.Length(), Floor) << "the length stays at or above its floor";
    EXPECT_LE(Spin.Length(), Ceiling) << "the length stays at or below its ceiling";
  }
  EXPECT_EQ(Spin.Length(), GetParam().Length);
}

const TWait Caught{TSpinEnd::Caught, microseconds(1)};
const TWait Long{TSpinEnd::RanOut, Ceiling * 3};
const TWait SleptShort{TSpinEnd::RanOut, Ceiling / 2};
const TWait Crowded{TSpinEnd::Crowded, microseconds(30)};

INSTANTIATE_TEST_SUITE_P(
    Waits, SpinLengthTest,
    ::testing::Values(
        TSpinCase{"None", {}, Ceiling},
        TSpinCase{"CaughtStaysAtTheCeiling", {Caught, Caught, Caught}, Ceiling},
        TSpinCase{"LongWaitsHalve", {Long, Long}, Ceiling / 4},
        TSpinCase{"LongWaitsStopAtTheFloor", std::vector<TWait>(20, Long), Floor},
        TSpinCase{"CrowdedHalvesWhateverTheWait", {Crowded, Crowded}, Ceiling / 4},
        TSpinCase{"ACaughtWaitRestoresTheCeiling", {Long, Long, Long, Caught}, Ceiling},
        TSpinCase{
            "AWaitTheCeilingWouldHaveCaughtRestoresIt", {Long, Long, Long, SleptShort}, Ceiling},
        TSpinCase{"HalvedAgainAfterwards", {Long, Long, Caught, Crowded}, Ceiling / 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
