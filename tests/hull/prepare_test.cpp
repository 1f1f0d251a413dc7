// Hull preparation: AXB, the derived fields of the sample boat, the guarded and unguarded
// special cases, and the run constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "hull/hull.h"
#include "support/fixtures.h"
#include "support/tables.h"

namespace vrd {
namespace {

// The expected value is kept as text because the number of digits written sets how closely the
// field is compared. Adding or dropping a trailing zero therefore changes the test.
struct Field {
  const char* name;
  float BoatRecord::*field;
  const char* expected;  // as printed, to as many digits as are known
};

// A packed field through its member pointer, copied byte-wise: a float load or store at a
// misaligned address is undefined behaviour.
float Get(const BoatRecord& b, float BoatRecord::*field) {
  float v = 0;
  std::memcpy(&v, &(b.*field), sizeof v);
  return v;
}
void Set(BoatRecord& b, float BoatRecord::*field, float v) {
  std::memcpy(&(b.*field), &v, sizeof v);
}

// Prepares `boat` with no spline source and returns the messages it raised.
std::vector<std::string> Prepare(BoatRecord& boat) {
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  SplineTables tables;
  PrepareHull(boat, tables, SplineSource{}, messages);
  return log;
}

// Half a unit of the last printed digit of `text`, or the rounding of a float32 when that is
// larger.
double Tolerance(const std::string& text, double value) {
  const auto point = text.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  // "0.0125767" has seven decimals and allows 5e-8. "-0.033161260" has nine, but the float
  // rounding of about 4e-9 is larger than 5e-10 and is used. A text without a point, such as "40",
  // allows 0.5.
  return std::max(0.5 * std::pow(10.0, -decimals), 1.2e-7 * std::fabs(value));
}

void ExpectFields(const BoatRecord& b, const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    const double expected = std::stod(f.expected);
    EXPECT_NEAR(Get(b, f.field), expected, Tolerance(f.expected, expected)) << f.name;
  }
}

// The chine cubic can be checked by hand over the afterbody length of 20: 0.0031255668 * 400 -
// 0.000031278334 * 8000 = 1, the loss in half-breadth from widest point to transom. Its slope
// there is 0.0874887, the tangent of 5 degrees. PlanBowC and PlanScale add up to 1, and PlanAmp is
// PlanOffset plus the half beam of 6.
const std::vector<Field> kSampleDerived = {
    {"Length", &BoatRecord::Length, "40"},
    {"ChineC1", &BoatRecord::ChineC1, "0"},
    {"ChineC2", &BoatRecord::ChineC2, "0.0031255668"},
    {"ChineC3", &BoatRecord::ChineC3, "-0.000031278334"},
    {"DeckForeLength", &BoatRecord::DeckForeLength, "20.5"},
    {"DeckBeam", &BoatRecord::DeckBeam, "14"},
    {"DeckC1", &BoatRecord::DeckC1, "0"},
    {"DeckC2", &BoatRecord::DeckC2, "0.0031255668"},
    {"DeckC3", &BoatRecord::DeckC3, "-0.000031278334"},
    {"SheerLowS", &BoatRecord::SheerLowS, "20.5"},
    {"KeelBendRef", &BoatRecord::KeelBendRef, "1"},
    {"KeelSlopeScale", &BoatRecord::KeelSlopeScale, "0.3"},
    {"KeelBendDP", &BoatRecord::KeelBendDP, "0"},
    {"KeelBendExpM1", &BoatRecord::KeelBendExpM1, "11"},
    {"KeelExpM1", &BoatRecord::KeelExpM1, "4"},
    {"PlanBowC", &BoatRecord::PlanBowC, "0.0125767"},
    {"PlanScale", &BoatRecord::PlanScale, "0.9874233"},
    {"PlanOffset", &BoatRecord::PlanOffset, "0.6"},
    {"PlanAmp", &BoatRecord::PlanAmp, "6.6"},
    {"ChineRunLength", &BoatRecord::ChineRunLength, "30"},
};

// The angles are 22 and 60 degrees in radians. DeadriseSpan is their difference, and DeadriseRate
// is minus that span over a length of 20.
const std::vector<Field> kDeadriseDerived = {
    {"DeadriseAftRad", &BoatRecord::DeadriseAftRad, "0.38397244"},
    {"DeadriseBowRad", &BoatRecord::DeadriseBowRad, "1.0471976"},
    {"DeadriseBlendC", &BoatRecord::DeadriseBlendC, "0.7"},
    {"DeadriseDA", &BoatRecord::DeadriseDA, "1.4"},
    {"DeadriseDB", &BoatRecord::DeadriseDB, "1.2"},
    {"DeadriseSpan", &BoatRecord::DeadriseSpan, "0.66322517"},
    {"DeadriseRate", &BoatRecord::DeadriseRate, "-0.033161260"},
};

// A zero base gives 0 even for exponent 0, where std::pow would give 1, while a base as small as
// 1e-299 still gives 1. A negative base gives 0 and logs a message instead of throwing.
TEST(AXB, Cases) {
  const struct {
    double a, b, expected;
    bool message;
  } cases[] = {
      {0, 0, 0, false},      {-2, 3, 0, true},      {2, 0.5, 1.41421356, false},
      {1e-301, 2, 0, false}, {1e-299, 0, 1, false}, {8, 1.0 / 3.0, 2, false},
  };
  for (const auto& c : cases) {
    // std::to_string prints six decimals, so the two tiny bases both show as 0.000000 in a failure
    // trace; the exponent tells them apart.
    SCOPED_TRACE(std::to_string(c.a) + "^" + std::to_string(c.b));
    std::vector<std::string> log;
    Messages messages;
    messages.AttachLog(&log);
    EXPECT_NEAR(AXB(c.a, c.b, messages), c.expected, 1e-8);
    EXPECT_EQ(log, c.message ? std::vector<std::string>{"AXB ERR"} : std::vector<std::string>{});
  }
  Messages messages;
  EXPECT_THROW(AXB(10, 400, messages), FloatError);  // overflows double
  EXPECT_THROW(AXB(std::nan(""), 2, messages), FloatError);
}

// 7.5 differs from the derived deadrise values, so a field that still holds it was not written. It
// is exact in a float, which allows the comparison by equality.
TEST(PrepareHull, SampleBoatType2) {
  BoatRecord b = test::SampleBoat();
  // Deadrise fields are not derived for type 2: they keep what the file held.
  for (const Field& f : kDeadriseDerived) {
    Set(b, f.field, 7.5f);
  }
  b.Length = 99;  // overwritten whatever the file held
  EXPECT_TRUE(Prepare(b).empty());
  ExpectFields(b, kSampleDerived);
  for (const Field& f : kDeadriseDerived) {
    EXPECT_EQ(Get(b, f.field), 7.5f) << f.name;
  }
}

// Type 4 derives the same fields as type 2 and the deadrise fields on top of them.
TEST(PrepareHull, SampleBoatType4AddsDeadrise) {
  BoatRecord b = test::SampleBoat();
  b.HullType = 4;
  EXPECT_TRUE(Prepare(b).empty());
  ExpectFields(b, kSampleDerived);
  ExpectFields(b, kDeadriseDerived);
}

// The afterbody cubics meet the transom at the given breadth with the given plan angle:
// b(d) = B/2 - (C1 d + C2 d^2 + C3 d^3) has b(h) = transom breadth and b'(h) = -tan(angle).
TEST(PrepareHull, AfterbodyCubicsEndAtTheTransom) {
  // Exponent 1 gives the cubic a starting slope and 2 gives it none. The conditions at the transom
  // must hold both ways, as the other two coefficients make up the difference.
  for (const double aa : {1.0, 2.0}) {
    SCOPED_TRACE(aa);
    BoatRecord b = test::SampleBoat();
    b.AA = static_cast<float>(aa);
    b.ChineTransomAngle = 12;
    b.DeckTransomAngle = -4;
    b.DeckFlareTransom = 0.75f;
    Prepare(b);
    const double h = b.AftLength;
    // Returns the drop in half-breadth and its slope at the transom. The coefficients are passed
    // by value, so the packed fields are copied and not bound to references.
    const auto end = [&](float c1, float c2, float c3) {
      return std::pair{c1 * h + c2 * h * h + c3 * h * h * h, c1 + 2 * c2 * h + 3 * c3 * h * h};
    };
    const auto [chineDrop, chineSlope] = end(b.ChineC1, b.ChineC2, b.ChineC3);
    EXPECT_NEAR(0.5 * b.Beam - chineDrop, 0.5 * b.TransomBeam, 1e-5);
    EXPECT_NEAR(-chineSlope, -std::tan(12 * 0.017453293), 1e-6);
    const auto [deckDrop, deckSlope] = end(b.DeckC1, b.DeckC2, b.DeckC3);
    // The deck's half-breadth at the transom is the chine's plus DeckFlareTransom, 0.75.
    EXPECT_NEAR(0.5 * b.DeckBeam - deckDrop, 0.5 * b.TransomBeam + 0.75, 1e-5);
    // The deck angle was set to -4, so minus its tangent is positive: the deck is still widening
    // at the transom.
    EXPECT_NEAR(-deckSlope, std::tan(4 * 0.017453293), 1e-6);
  }
}

// With AA at 1 the forebody reaches its widest point with a slope, and the afterbody goes on from
// it: C1 = -0.5 * 0.65 * 12 / 20 = -0.195. C1 is subtracted, so the breadth keeps growing at
// first. The test for 1 is exact, as 1.0001 already gives 0.
TEST(PrepareHull, AAExactlyOneGivesTheForebodySlope) {
  BoatRecord b = test::SampleBoat();
  b.AA = 1;
  Prepare(b);
  EXPECT_FLOAT_EQ(float{b.ChineC1}, static_cast<float>(-0.5 * 0.65f * 12 / 20));
  // Started afresh, because Prepare has overwritten derived fields in the boat.
  b = test::SampleBoat();
  b.AA = 1.0001f;
  Prepare(b);
  EXPECT_EQ(float{b.ChineC1}, 0);
}

TEST(PrepareHull, AABelowOneStopsAfterLengthAndChineRun) {
  BoatRecord b = test::SampleBoat();
  b.AA = 0.99f;
  b.ChineRunLength = 15;
  b.SlopeTables = 1;  // not read: the preparation stops before
  // Copied after the inputs are set, so the byte comparison allows just the two changes below:
  // Length becomes 20 + 20, and ChineRunLength is raised from 15 to the forebody length, 20.
  BoatRecord expected = b;
  expected.Length = 40;
  expected.ChineRunLength = 20;
  EXPECT_EQ(Prepare(b), std::vector<std::string>{"PB.AA exponent cannot be less than unity"});
  EXPECT_TRUE(test::SameBytes(&b, &expected, sizeof b));
}

TEST(PrepareHull, NoAfterbodyGivesZeroCubics) {
  BoatRecord b = test::SampleBoat();
  b.AftLength = 0;
  // Set to something other than zero, so that the test fails if the preparation skips the cubics
  // without clearing them.
  b.ChineC1 = b.ChineC2 = b.ChineC3 = b.DeckC1 = b.DeckC2 = b.DeckC3 = 5;
  Prepare(b);
  for (const float c : {b.ChineC1, b.ChineC2, b.ChineC3, b.DeckC1, b.DeckC2, b.DeckC3}) {
    EXPECT_EQ(c, 0);
  }
  EXPECT_EQ(float{b.Length}, 20);
}

// Length is the afterbody's 20 alone, and ChineRunLength is raised from -1 to the forebody length,
// here 0.
TEST(PrepareHull, PrismaticChangesOnlyLengthAndChineRun) {
  BoatRecord b = test::SampleBoat();
  b.HullType = 3;
  b.ForeLength = 0;  // no forebody: nothing divides by it
  b.ChineRunLength = -1;
  BoatRecord expected = b;
  expected.Length = 20;
  expected.ChineRunLength = 0;
  EXPECT_TRUE(Prepare(b).empty());
  EXPECT_TRUE(test::SameBytes(&b, &expected, sizeof b));
}

// Each change spoils one otherwise good boat. An overhang of -20 cancels the forebody length of 20
// and leaves DeckForeLength at 0; a bend of 1e30 to the power 12 is 1e360, beyond the range of a
// double.
TEST(PrepareHull, ZeroDivisorsRaise) {
  const struct {
    const char* name;
    void (*set)(BoatRecord&);
  } cases[] = {
      {"ForeLength", [](BoatRecord& b) { b.ForeLength = 0; }},
      {"BowOffsetRatio", [](BoatRecord& b) { b.BowOffsetRatio = 0; }},
      {"PlanExp", [](BoatRecord& b) { b.PlanExp = 0; }},
      {"DeadriseRunLength",
       [](BoatRecord& b) {
         b.HullType = 4;
         b.DeadriseRunLength = 0;
       }},
      {"DeckForeLength",
       [](BoatRecord& b) {
         b.DeckExpA = 1;
         b.DeckOverhang = -20;
       }},
      {"KeelBendRef overflow",
       [](BoatRecord& b) {
         b.KeelBend = 1e30f;
         b.KeelBendExp = 12;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoatRecord b = test::SampleBoat();
    c.set(b);
    EXPECT_THROW(Prepare(b), FloatError);
  }
}

TEST(PrepareHull, HullTypeBelowOneIsRefused) {
  BoatRecord b = test::SampleBoat();
  b.HullType = 0;
  try {
    Prepare(b);
    FAIL() << "no RunError";
  } catch (const RunError& e) {
    // Looks for the field and its value within the message, so the wording around them may change.
    EXPECT_NE(std::string(e.what()).find("HullType = 0"), std::string::npos) << e.what();
  }
}

TEST(DeriveRunConstants, SpacingAndCGDepth) {
  BoatRecord b = test::SampleBoat();
  // Has to come first: the spacing is worked out from Length, which the preparation derives.
  Prepare(b);
  const struct {
    int count;
    // Length over count, so 40 / 16 = 2.5. A count of zero or less gives 1 and is not divided by.
    // CGDepth does not depend on the count.
    double spacing;
  } cases[] = {{40, 1.0}, {1, 40.0}, {16, 2.5}, {80, 0.5}, {0, 1.0}, {-3, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    RunParams run = test::SampleRun();
    run.StationCount = static_cast<std::int16_t>(c.count);
    HullModel hull;
    DeriveRunConstants(b, run, hull);
    EXPECT_DOUBLE_EQ(hull.StationSpacing, c.spacing);
    EXPECT_DOUBLE_EQ(hull.CGDepth, 3);
  }
}

}  // namespace
}  // namespace vrd
