// Sections of parametric hulls: the sample boat's stations, the slopes against the depths they
// are the derivatives of, the meeting of the regions, the unguarded divisors and the drawn
// station table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "hull/hull.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

struct Boat {
  BoatRecord record;
  SplineTables tables;
  std::vector<std::string> log;
  Messages messages;

  explicit Boat(BoatRecord b) : record(b) {
    messages.AttachLog(&log);
    PrepareHull(record, tables, SplineSource{}, messages);
  }
  HullSection At(double x) {
    HullSection s;
    EvaluateSection(record, tables, s, x, messages);
    return s;
  }
};

BoatRecord SampleOfType(int type) {
  BoatRecord b = test::SampleBoat();
  b.HullType = static_cast<std::int16_t>(type);
  return b;
}

TEST(EvaluateSection, SampleBoatType2Stations) {
  const struct {
    double x, keelZ, chineZ, chineB, deckB, sheerZ, bottomC1;
  } rows[] = {
      {5, 4.576172, 1.222222, 3.33649, 4.25307, 0.535396, 0.994794},
      {10, 5.8125, 2.222222, 4.90397, 5.86659, 0.237954, 1.3659},
      {20, 6, 3.555556, 6, 7, 0, 2.45455},
      {30, 6, 4, 5.71872, 6.71872, 0.25, 2.85936},
      {40, 6, 4, 5, 6, 1, 2.5},
  };
  Boat boat(SampleOfType(2));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    const HullSection s = boat.At(r.x);
    // The expected values are given to six significant digits.
    EXPECT_NEAR(s.KeelZ, r.keelZ, 1e-5);
    EXPECT_NEAR(s.ChineZ, r.chineZ, 1e-5);
    EXPECT_NEAR(s.ChineHalfBreadth, r.chineB, 1e-5);
    EXPECT_NEAR(s.DeckHalfBreadth, r.deckB, 1e-5);
    EXPECT_NEAR(s.SheerZ, r.sheerZ, 1e-5);
    EXPECT_NEAR(s.BottomC1, r.bottomC1, 1e-5);
    EXPECT_EQ(s.BottomC2, 0);
    EXPECT_EQ(s.BottomC3, 0);
    EXPECT_EQ(s.Chine2Z, s.ChineZ);
    EXPECT_EQ(s.Chine2HalfBreadth, s.ChineHalfBreadth);
    EXPECT_EQ(s.Chine2Slope, s.ChineSlope);
  }
  const HullSection bow = boat.At(0.0001);
  EXPECT_NEAR(bow.KeelZ, 0.00015, 5e-7);
  EXPECT_NEAR(bow.ChineHalfBreadth, 0.000152, 5e-7);
  EXPECT_NEAR(bow.SheerZ, 0.951805, 1e-6);
  EXPECT_TRUE(boat.log.empty());
}

TEST(EvaluateSection, SampleBoatType4ChineFromDeadrise) {
  Boat type2(SampleOfType(2));
  Boat type4(SampleOfType(4));
  const struct { double x, chineZ; } rows[] = {{5, 1.71953}, {20, 3.57584}, {40, 3.97987}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    const HullSection s4 = type4.At(r.x);
    const HullSection s2 = type2.At(r.x);
    EXPECT_NEAR(s4.ChineZ, r.chineZ, 1e-5);
    EXPECT_NEAR(s4.KeelZ, s2.KeelZ, 1e-12);
    EXPECT_NEAR(s4.ChineHalfBreadth, s2.ChineHalfBreadth, 1e-12);
    EXPECT_NEAR(s4.DeckHalfBreadth, s2.DeckHalfBreadth, 1e-12);
    EXPECT_NEAR(s4.SheerZ, s2.SheerZ, 1e-12);
  }
}

// KeelSlope and ChineSlope are the x-derivatives of KeelZ and ChineZ, for every parametric
// form, fore and aft of each region boundary, with a bent keel.
TEST(EvaluateSection, SlopesAreDerivativesOfDepths) {
  for (const int type : {1, 2, 4, 5, 6}) {
    BoatRecord b = SampleOfType(type);
    b.KeelBend = 0.1f;
    b.KeelBendExp = 3;
    Boat boat(b);
    // The plan-form slope scale that makes b' the derivative of the forebody plan-form:
    //   PlanAmp PlanExp AA PlanScale^AA / ForeLength.
    const BoatRecord& p = boat.record;
    boat.record.PlanSlopeScale = static_cast<float>(p.PlanAmp * p.PlanExp * p.AA *
                                                    std::pow(p.PlanScale, p.AA) / p.ForeLength);
    for (const double x : {3.0, 13.0, 17.0, 23.0, 27.0, 33.0, 37.0}) {
      SCOPED_TRACE("type " + std::to_string(type) + " x " + std::to_string(x));
      const double h = 1e-4;
      const HullSection s = boat.At(x);
      const HullSection ahead = boat.At(x - h);
      const HullSection behind = boat.At(x + h);
      EXPECT_NEAR(s.KeelSlope, (behind.KeelZ - ahead.KeelZ) / (2 * h), 2e-6);
      // PlanSlopeScale is stored as a float32: its rounding bounds type 4's forebody slope.
      EXPECT_NEAR(s.ChineSlope, (behind.ChineZ - ahead.ChineZ) / (2 * h), 2e-6);
    }
    EXPECT_TRUE(boat.log.empty());
  }
}

TEST(EvaluateSection, RegionsMeet) {
  const double eps = 1e-9;
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    Boat boat(SampleOfType(type));
    // Plan-forms fore and aft meet at Beam/2, the deck at DeckBeam/2.
    EXPECT_NEAR(boat.At(20 - eps).ChineHalfBreadth, 6, 1e-6);
    EXPECT_NEAR(boat.At(20).ChineHalfBreadth, 6, 1e-12);
    EXPECT_NEAR(boat.At(20 - eps).DeckHalfBreadth, 7, 1e-6);
    EXPECT_NEAR(boat.At(20).DeckHalfBreadth, 7, 1e-12);
    // Profiles A and B reach ChineDepth at ChineRunLength.
    EXPECT_NEAR(boat.At(30 - eps).ChineZ, 4, 1e-6);
    // The sheer is SheerLow at its low point from both sides.
    EXPECT_NEAR(boat.At(20 - eps).SheerZ, 0, 1e-6);
    EXPECT_NEAR(boat.At(20 + eps).SheerZ, 0, 1e-6);
  }
  BoatRecord bent = SampleOfType(2);
  bent.KeelBend = 0.3f;
  bent.KeelBendExp = 2;
  Boat boat(bent);
  EXPECT_NEAR(boat.At(40).KeelZ, 6, 1e-6);
  EXPECT_GT(std::fabs(boat.At(30).KeelZ - 6), 0.1);  // the bend shows between
}

TEST(EvaluateSection, PrismaticIsTheSameEverywhere) {
  BoatRecord b = SampleOfType(3);
  b.ForeLength = 0;  // a prismatic hull needs no forebody
  Boat boat(b);
  for (const double x : {0.0001, 7.0, 20.0}) {
    SCOPED_TRACE(x);
    const HullSection s = boat.At(x);
    EXPECT_EQ(s.ChineHalfBreadth, 6);
    EXPECT_EQ(s.DeckHalfBreadth, 6);
    EXPECT_EQ(s.KeelZ, 6);
    EXPECT_EQ(s.ChineZ, 4);
    EXPECT_EQ(s.KeelSlope, 0);
    EXPECT_EQ(s.ChineSlope, 0);
    EXPECT_EQ(s.SheerZ, 0);
    EXPECT_EQ(s.BottomC1, 3);
  }
}

// A negative base of a power shows "AXB ERR" once per power: a keel bent below -1 makes
// e = KeelBend t + 1 negative aft of t = 1/3, in both powers of KeelProfile.
TEST(EvaluateSection, AxbErrorOncePerPower) {
  BoatRecord b = SampleOfType(2);
  b.KeelBend = -3;
  Boat boat(b);
  boat.log.clear();
  boat.At(10);
  EXPECT_TRUE(boat.log.empty());
  boat.At(20);
  EXPECT_EQ(boat.log, (std::vector<std::string>{"AXB ERR", "AXB ERR"}));
}

TEST(EvaluateSection, ZeroDivisorsRaise) {
  // `derived`: the field is one the preparation derives or checks, so it is spoiled after it.
  const struct {
    const char* name;
    int type;
    double x;
    bool derived;
    void (*set)(BoatRecord&);
  } cases[] = {
      {"KeelZ equal to ChineZ", 3, 5, false, [](BoatRecord& b) { b.ChineDepth = b.KeelDepth; }},
      {"sheer low point at the transom", 2, 40, false, [](BoatRecord& b) { b.SheerLowX = 40; }},
      {"tan(beta) of 0", 5, 30, false, [](BoatRecord& b) { b.DeadriseAft = 0; }},
      {"ForeLength", 2, 5, true, [](BoatRecord& b) { b.ForeLength = 0; }},
      {"DeadriseRunLength", 4, 5, true, [](BoatRecord& b) { b.DeadriseRunLength = 0; }},
      {"Length with a bent keel", 2, 5, true,
       [](BoatRecord& b) {
         b.KeelBend = 0.1f;
         b.Length = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoatRecord b = SampleOfType(c.type);
    if (!c.derived) {
      c.set(b);
    }
    Boat boat(b);
    if (c.derived) {
      c.set(boat.record);
    }
    EXPECT_THROW(boat.At(c.x), FloatError);
  }
}

TEST(EvaluateSection, HullTypeBelowOneIsRefused) {
  Boat boat(SampleOfType(2));
  boat.record.HullType = -1;
  EXPECT_THROW(boat.At(5), RunError);
}

// 41 stations at i Length / 40 whatever the run's StationCount: the last one at the transom.
TEST(FillStationTable, FortyOneStationsOverTheLength) {
  BoatRecord b = SampleOfType(2);
  b.AftLength = 10;  // Length 30
  Boat boat(b);
  StationTable table;
  for (HullSection& s : table) {
    s.KeelZ = -1;  // stale
  }
  FillStationTable(boat.record, boat.tables, table, boat.messages);
  EXPECT_NEAR(table[0].KeelZ, 0.00015, 5e-7);
  EXPECT_NEAR(table[40].SheerZ, 1, 1e-12);           // SheerTransom at x = 30
  EXPECT_NEAR(table[40].ChineHalfBreadth, 5, 1e-5);  // TransomBeam / 2
  const HullSection mid = boat.At(15);
  EXPECT_EQ(table[20].KeelZ, mid.KeelZ);
  EXPECT_EQ(table[20].SheerZ, mid.SheerZ);
  for (const HullSection& s : table) {
    EXPECT_GT(s.KeelZ, 0);
  }
}

}  // namespace
}  // namespace vrd
