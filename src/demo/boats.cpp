// The sample boats; see boats.h. Every number is a design choice for a plausible planing hull:
// chine beam 0.29 to 0.35 of the length, deadrise 16 to 20 degrees at the transom, a forefoot
// that rises to the stem head over the forward 40 % of the length, and a sheer that falls
// gently from the bow to the transom.
#include "demo/boats.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "files/data_files.h"

namespace vrd::demo {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// ---- Parametric hulls -----------------------------------------------------------------------

// The fields that every parametric sample shares: plan-form, deck and keel-bend exponents of a
// fine entry and a straight keel aft.
BoatRecord ParametricBase() {
  BoatRecord b{};
  b.AA = 2;                 // chine plan-form: a fine entry that reaches the full beam smoothly
  b.PlanExp = 0.6f;         // -
  b.BowOffsetRatio = 0.1f;  // -
  b.DeckExpA = 2;           // deck plan-form like the chine's
  b.DeckExpB = 0.6f;        // -
  b.KeelExp = 3;            // forefoot: the keel rises from the full depth to the stem head
  b.ChineExp = 2;           // profile of types 2 and 6
  b.ChineExpA = 1.5f;       // profile of types 1 and 5: 2 r^1.5 - r^3, level where it ends
  b.ChineExpB = 3;          // -
  b.SheerExpFwd = 1.6f;     // the sheer falls quickly just aft of the stem, then flattens
  b.SheerExpAft = 2;        // -
  b.ChineTransomAngle = 4;  // deg, the chine narrows slightly towards the transom
  b.DeckTransomAngle = 4;   // deg
  b.KeelBend = 0;           // a straight keel aft of the forefoot
  b.KeelBendExp = 12;       // -
  b.DeadriseBlend = 0.3f;   // deadrise distribution of types 4 to 6
  b.DeadriseExpA = 2;       // -
  b.DeadriseExpB = 4;       // -
  SetSplineFileName(b, "");
  return b;
}

// Type 1: a 24 ft runabout (profile A chine, plan-form breadth).
DemoBoat Runabout24() {
  BoatRecord b = ParametricBase();
  b.HullType = 1;
  b.ForeLength = 10.5f;
  b.AftLength = 13.5f;  // Length 24 ft
  b.Beam = 7.8f;        // 0.325 L
  b.TransomBeam = 7.2f;
  b.KeelDepth = 3.4f;
  b.ChineDepth = 2.25f;  // deadrise at the transom atan(1.15 / 3.6) = 17.7 deg
  b.ChineRunLength = 14;
  b.DeckOverhang = 0.6f;
  b.DeckFlare = 0.3f;
  b.DeckFlareTransom = 0.25f;
  b.SheerBow = 0.4f;
  b.SheerLow = -0.35f;
  b.SheerLowX = 19;
  b.SheerTransom = -0.3f;  // hull depth at the transom 3.1 ft
  b.LCG = 16;
  b.VCG = 1.6f;
  b.Weight = 4200;
  b.Gyradius = 6;
  return DemoBoat{"RUN24.BOT", "24 ft runabout (hull type 1)", b, "", ""};
}

// The slope table of the 32 ft sport boat: position, bottom-slope divisor at the keel and at the
// chine. A divisor above 1 makes the bottom leave the keel more steeply (a fuller V near the
// keel); below 1 at the chine it meets the chine flatter. The values stay within 0.9 to 1.15,
// where the bottom curve's slope never vanishes between keel and chine.
std::string Sport32SlopeTable(float length) {
  constexpr std::array<double, 12> kU{0, 0.05, 0.12, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
  std::string text;
  for (double ui : kU) {
    const double keelRatio = 1.0 + 0.12 * ui;   // fuller V aft
    const double chineRatio = 1.0 - 0.08 * ui;  // flatter at the chine aft
    text += Fixed(ui * length, 3) + " " + Fixed(keelRatio, 4) + " " + Fixed(chineRatio, 4) + "\n";
  }
  return text;
}

// Type 2: a 32 ft sport boat (profile B chine, plan-form breadth), with a slope table.
DemoBoat Sport32() {
  BoatRecord b = ParametricBase();
  b.HullType = 2;
  b.ForeLength = 13.5f;
  b.AftLength = 18.5f;  // Length 32 ft
  b.Beam = 10.4f;       // 0.325 L
  b.TransomBeam = 9.8f;
  b.KeelDepth = 4.4f;
  b.ChineDepth = 2.9f;  // deadrise at the transom atan(1.5 / 4.9) = 17.0 deg
  b.ChineRunLength = 18;
  b.DeckOverhang = 0.7f;
  b.DeckFlare = 0.35f;
  b.DeckFlareTransom = 0.3f;
  b.SheerBow = 0.5f;
  b.SheerLow = -0.45f;
  b.SheerLowX = 26;
  b.SheerTransom = -0.4f;  // hull depth at the transom 4.0 ft
  b.LCG = 21.5f;
  b.VCG = 2.0f;
  b.Weight = 9500;
  b.Gyradius = 8;
  b.SlopeTables = 1;
  SetSplineFileName(b, "SPORT32.SLP");
  return DemoBoat{"SPORT32.BOT", "32 ft sport boat with a slope table (hull type 2)", b,
                  "SPORT32.SLP", Sport32SlopeTable(32)};
}

// Type 3: a 20 ft prismatic planing hull, the constant-section form of towing-tank tests. Its
// sheer is the reference line; the deck's forward end is put at the keel (SheerBow =
// -KeelDepth, no overhang) so that the two bow lines of the side view close the square front
// of the prism.
DemoBoat Prism20() {
  BoatRecord b = ParametricBase();
  b.HullType = 3;
  b.ForeLength = 8;
  b.AftLength = 12;  // Length 20 ft
  b.Beam = 6.4f;     // 0.32 L
  b.TransomBeam = 6.4f;
  b.KeelDepth = 2.2f;
  b.ChineDepth = 1.2f;  // deadrise atan(1.0 / 3.2) = 17.4 deg
  b.ChineRunLength = 8;
  b.DeckOverhang = 0;
  b.SheerBow = -2.2f;
  b.LCG = 12;
  b.VCG = 1.0f;
  b.Weight = 2600;
  b.Gyradius = 5;
  return DemoBoat{"PRISM20.BOT", "20 ft prismatic hull (hull type 3)", b, "", ""};
}

// Type 4: a 40 ft patrol boat (plan-form breadth, chine depth from the deadrise).
DemoBoat Patrol40() {
  BoatRecord b = ParametricBase();
  b.HullType = 4;
  // The chine depth of type 4 is the keel depth less breadth times tan(deadrise): a forefoot
  // that deepens quickly and a forebody that widens gently keep the chine below the sheer
  // right up to the stem.
  b.KeelExp = 4;
  b.PlanExp = 0.85f;
  b.ForeLength = 17;
  b.AftLength = 23;  // Length 40 ft
  b.Beam = 13.2f;    // 0.33 L
  b.TransomBeam = 12.4f;
  b.KeelDepth = 5.4f;
  b.ChineDepth = 3.1f;  // not used by type 4: its chine follows the deadrise
  b.ChineRunLength = 22;
  b.DeadriseAft = 20;  // deg from DeadriseRunLength aft
  b.DeadriseBow = 42;  // deg at the stem
  b.DeadriseRunLength = 22;
  b.PlanSlopeScale = 0.3f;
  b.DeckOverhang = 0.8f;
  b.DeckFlare = 0.45f;
  b.DeckFlareTransom = 0.4f;
  b.SheerBow = 0.6f;
  b.SheerLow = -0.6f;
  b.SheerLowX = 34;
  b.SheerTransom = -0.5f;  // hull depth at the transom 4.9 ft
  b.LCG = 27;
  b.VCG = 2.6f;
  b.Weight = 21000;
  b.Gyradius = 10;
  return DemoBoat{"PATROL40.BOT", "40 ft patrol boat (hull type 4)", b, "", ""};
}

// Type 5: a 28 ft centre-console boat (profile A chine, breadth from the deadrise).
DemoBoat Console28() {
  BoatRecord b = ParametricBase();
  b.HullType = 5;
  b.ForeLength = 12;
  b.AftLength = 16;  // Length 28 ft
  b.Beam = 8.6f;     // the plan-form beam; the chine breadth of type 5 follows the deadrise
  b.TransomBeam = 8.2f;
  b.KeelDepth = 3.9f;
  b.ChineDepth = 2.5f;  // half-breadth aft (3.9 - 2.5) / tan 19 deg = 4.07 ft
  b.ChineRunLength = 16;
  b.DeadriseAft = 19;
  b.DeadriseBow = 50;
  b.DeadriseRunLength = 16;
  b.PlanSlopeScale = 0.3f;
  b.DeckOverhang = 0.6f;
  b.DeckFlare = 0.3f;
  b.DeckFlareTransom = 0.3f;
  b.SheerBow = 0.45f;
  b.SheerLow = -0.4f;
  b.SheerLowX = 23;
  b.SheerTransom = -0.35f;  // hull depth at the transom 3.55 ft
  b.LCG = 18.5f;
  b.VCG = 1.8f;
  b.Weight = 6500;
  b.Gyradius = 7;
  return DemoBoat{"CONSOL28.BOT", "28 ft centre-console boat (hull type 5)", b, "", ""};
}

// Type 6: a 50 ft express cruiser (profile B chine, breadth from the deadrise).
DemoBoat Cruiser50() {
  BoatRecord b = ParametricBase();
  b.HullType = 6;
  b.ForeLength = 21;
  b.AftLength = 29;  // Length 50 ft
  b.Beam = 16.6f;    // the plan-form beam; the chine breadth of type 6 follows the deadrise
  b.TransomBeam = 16;
  b.KeelDepth = 6.6f;
  b.ChineDepth = 4.1f;  // half-breadth aft 2.5 / tan 16 deg = 8.72 ft
  b.ChineRunLength = 28;
  b.DeadriseAft = 16;
  b.DeadriseBow = 50;
  b.DeadriseRunLength = 26;
  b.PlanSlopeScale = 0.3f;
  b.DeckOverhang = 1.0f;
  b.DeckFlare = 0.5f;
  b.DeckFlareTransom = 0.5f;
  b.SheerBow = 1.0f;
  b.SheerLow = -0.6f;
  b.SheerLowX = 42;
  b.SheerTransom = -0.4f;  // hull depth at the transom 6.2 ft
  b.LCG = 33;
  b.VCG = 3.6f;
  b.Weight = 42000;
  b.Gyradius = 12.5f;
  return DemoBoat{"CRUIS50.BOT", "50 ft express cruiser (hull type 6)", b, "", ""};
}

// ---- Spline hulls ---------------------------------------------------------------------------

// A smooth planing hull from which the offset tables are sampled. Heights are above the base
// line through the keel aft; x is ft aft of the bow point.
struct HullShape {
  double L;              // ft, length
  double K;              // ft, height of the bow point (stem head) above the keel aft
  double forefoot;       // ft, where the keel reaches the base line
  double halfBeam;       // ft, largest chine half-breadth
  double maxBeamX;       // ft, its position
  double transomHalf;    // ft, chine half-breadth at the transom
  double deadriseAft;    // deg, bottom deadrise aft of deadriseRunX
  double deadriseBow;    // deg, at the stem
  double deadriseRunX;   // ft
  double flare;          // ft, deck edge beyond the chine
  double overhang;       // ft, deck end ahead of the bow point
  double sheerBow;       // ft above the stem head, at the deck end
  double sheerTransom;   // ft above the stem head, at the transom
  double innerFraction;  // inner chine half-breadth over the chine's (second, third variants)
  double outerAngleAft;  // deg, outer panel angle at the transom (second, third variants)
  double outerAngleBow;  // deg, at the stem
};

// Keel: K (1 - x/xF)^3 forward of the forefoot's end, level aft (continuous in value, slope
// and curvature where the two meet).
double KeelHeight(const HullShape& h, double x) {
  if (x >= h.forefoot) {
    return 0;
  }
  const double q = 1 - x / h.forefoot;
  return h.K * q * q * q;
}

// Chine half-breadth: hb (1 - (1 - x/xB)^2)^0.8 forward of the widest point, then narrowing
// by a parabola to the transom half-breadth. The exponent keeps the entry fine enough that,
// with the steep deadrise forward, the chine stays below the sheer up to the stem.
double ChineHalf(const HullShape& h, double x) {
  if (x < h.maxBeamX) {
    const double q = 1 - x / h.maxBeamX;
    return h.halfBeam * std::pow(1 - q * q, 0.8);
  }
  const double u = (x - h.maxBeamX) / (h.L - h.maxBeamX);
  return h.halfBeam - (h.halfBeam - h.transomHalf) * u * u;
}

// Deadrise: from the bow's value to the aft value by a parabola, constant aft of its run.
double DeadriseDeg(const HullShape& h, double x) {
  if (x >= h.deadriseRunX) {
    return h.deadriseAft;
  }
  const double q = 1 - x / h.deadriseRunX;
  return h.deadriseAft + (h.deadriseBow - h.deadriseAft) * q * q;
}

double OuterAngleDeg(const HullShape& h, double x) {
  const double u = x / h.L;
  return h.outerAngleAft + (h.outerAngleBow - h.outerAngleAft) * (1 - u) * (1 - u);
}

// Deck half-breadth from the deck end (x = -overhang, breadth 0) to the transom: the chine's
// shape widened by the flare.
double DeckHalf(const HullShape& h, double x) {
  const double full = h.halfBeam + h.flare;
  if (x < h.maxBeamX) {
    const double q = 1 - (x + h.overhang) / (h.maxBeamX + h.overhang);
    return full * std::sqrt(std::max(0.0, 1 - q * q));
  }
  const double u = (x - h.maxBeamX) / (h.L - h.maxBeamX);
  return full - (h.halfBeam - h.transomHalf) * u * u;
}

// Sheer above the base line: the stem head K plus a line that falls from sheerBow at the deck
// end to sheerTransom, steepest forward.
double SheerHeight(const HullShape& h, double x) {
  const double u = (x + h.overhang) / (h.L + h.overhang);
  return h.K + h.sheerTransom + (h.sheerBow - h.sheerTransom) * std::pow(1 - u, 1.8);
}

// Positions of the table's points as fractions of the length: dense at the bow, where the
// keel, the chine and the deadrise change fastest.
constexpr std::array<double, 15> kStations{0,    0.025, 0.06, 0.1,  0.15, 0.21, 0.28, 0.36,
                                           0.45, 0.55,  0.65, 0.75, 0.85, 0.93, 1.0};

// Bottom-slope divisors at the keel and the chine: a slightly fuller V near the keel, meeting
// the chine a little flatter. P' of the bottom curve stays positive for these.
constexpr double kKeelRatio = 1.06;
constexpr double kChineRatio = 0.95;

std::string Line(std::initializer_list<double> numbers) {
  std::string line;
  for (double v : numbers) {
    if (!line.empty()) {
      line += ' ';
    }
    line += Fixed(v, 4);
  }
  return line + "\n";
}

// First variant, 8 numbers a line: x, keel height, chine half-breadth, chine height, deck
// half-breadth, sheer height, keel ratio, chine ratio. The first line is the deck end (only
// its x, deck half-breadth and sheer are used), the second the bow point.
std::string FirstVariantTable(const HullShape& h) {
  std::string text = Line({-h.overhang, h.K, 0, h.K, 0, SheerHeight(h, -h.overhang), 1, 1});
  for (double u : kStations) {
    const double x = u * h.L;
    const double k = KeelHeight(h, x);
    const double b = ChineHalf(h, x);
    const double c = k + b * std::tan(DeadriseDeg(h, x) * kDegToRad);
    text += Line({x, k, b, c, DeckHalf(h, x), SheerHeight(h, x), kKeelRatio, kChineRatio});
  }
  return text;
}

// Second variant, 10 numbers a line: x, keel height, second (inner) chine half-breadth and
// height, chine half-breadth and height, deck half-breadth, sheer, keel ratio, chine ratio. The
// inner chine and the keel spline start at point 1; the outer panel rises from the inner chine
// to the chine at the outer angle.
std::string SecondVariantTable(const HullShape& h) {
  std::string text = Line({-h.overhang, h.K, 0, h.K, 0, h.K, 0, SheerHeight(h, -h.overhang), 1, 1});
  for (double u : kStations) {
    const double x = u * h.L;
    const double k = KeelHeight(h, x);
    const double b = ChineHalf(h, x);
    const double b2 = h.innerFraction * b;
    const double c2 = k + b2 * std::tan(DeadriseDeg(h, x) * kDegToRad);
    const double c = c2 + (b - b2) * std::tan(OuterAngleDeg(h, x) * kDegToRad);
    text += Line({x, k, b2, c2, b, c, DeckHalf(h, x), SheerHeight(h, x), kKeelRatio, kChineRatio});
  }
  return text;
}

// Third variant, 10 numbers a line: x, keel height, inner chine half-breadth and height, chine
// half-breadth, outer panel angle (deg), deck half-breadth, sheer, keel ratio, chine ratio. The
// chine height follows from the angle.
std::string ThirdVariantTable(const HullShape& h) {
  std::string text =
      Line({-h.overhang, h.K, 0, h.K, 0, h.outerAngleBow, 0, SheerHeight(h, -h.overhang), 1, 1});
  for (double u : kStations) {
    const double x = u * h.L;
    const double k = KeelHeight(h, x);
    const double b = ChineHalf(h, x);
    const double b2 = h.innerFraction * b;
    const double c2 = k + b2 * std::tan(DeadriseDeg(h, x) * kDegToRad);
    text += Line({x, k, b2, c2, b, OuterAngleDeg(h, x), DeckHalf(h, x), SheerHeight(h, x),
                  kKeelRatio, kChineRatio});
  }
  return text;
}

// The boat record of a spline hull: the reader takes the hull's dimensions from the table; the
// record gives the type, the variant, the table's name and the mass properties.
BoatRecord SplineBoat(bool flagA, bool flagB, const std::string& table, float lcg, float vcg,
                      float weight, float gyradius) {
  BoatRecord b{};
  b.HullType = 7;
  b.SplineFlagA = flagA ? 1 : 0;
  b.SplineFlagB = flagB ? 1 : 0;
  b.LCG = lcg;
  b.VCG = vcg;
  b.Weight = weight;
  b.Gyradius = gyradius;
  SetSplineFileName(b, table);
  return b;
}

// First variant: a 36 ft sport cruiser with one chine.
DemoBoat SplineFirst36() {
  const HullShape h{.L = 36,
                    .K = 4.8,
                    .forefoot = 15,
                    .halfBeam = 5.9,
                    .maxBeamX = 19,
                    .transomHalf = 5.5,
                    .deadriseAft = 18,
                    .deadriseBow = 40,
                    .deadriseRunX = 18,
                    .flare = 0.35,
                    .overhang = 0.8,
                    .sheerBow = 0.6,
                    .sheerTransom = -0.5,
                    .innerFraction = 1,
                    .outerAngleAft = 0,
                    .outerAngleBow = 0};
  return DemoBoat{"SPLA36.BOT", "36 ft sport cruiser, spline hull (first variant: one chine)",
                  SplineBoat(false, false, "SPLA36.OFS", 24, 2.2f, 13500, 9), "SPLA36.OFS",
                  FirstVariantTable(h)};
}

// Second variant: a 45 ft offshore boat with a double chine.
DemoBoat SplineSecond45() {
  const HullShape h{.L = 45,
                    .K = 5.9,
                    .forefoot = 19,
                    .halfBeam = 7.2,
                    .maxBeamX = 24,
                    .transomHalf = 6.7,
                    .deadriseAft = 21,
                    .deadriseBow = 42,
                    .deadriseRunX = 23,
                    .flare = 0.4,
                    .overhang = 1.0,
                    .sheerBow = 0.8,
                    .sheerTransom = -0.6,
                    .innerFraction = 0.72,
                    .outerAngleAft = 38,
                    .outerAngleBow = 45};
  return DemoBoat{"SPLB45.BOT", "45 ft offshore boat, spline hull (second variant: double chine)",
                  SplineBoat(true, false, "SPLB45.OFS", 30, 2.7f, 26000, 11), "SPLB45.OFS",
                  SecondVariantTable(h)};
}

// Third variant: a 60 ft motor yacht with chine flats.
DemoBoat SplineThird60() {
  const HullShape h{.L = 60,
                    .K = 7.6,
                    .forefoot = 25,
                    .halfBeam = 9.6,
                    .maxBeamX = 32,
                    .transomHalf = 9.0,
                    .deadriseAft = 16,
                    .deadriseBow = 38,
                    .deadriseRunX = 30,
                    .flare = 0.6,
                    .overhang = 1.4,
                    .sheerBow = 1.2,
                    .sheerTransom = -0.6,
                    .innerFraction = 0.85,
                    .outerAngleAft = 6,
                    .outerAngleBow = 30};
  return DemoBoat{"SPLC60.BOT", "60 ft motor yacht, spline hull (third variant: chine flats)",
                  SplineBoat(true, true, "SPLC60.OFS", 39, 4.0f, 72000, 15), "SPLC60.OFS",
                  ThirdVariantTable(h)};
}

}  // namespace

std::string Fixed(double v, int decimals) {
  std::array<char, 64> buf{};
  const auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) {
    throw std::invalid_argument("number too long to write: " + std::to_string(v));
  }
  std::string text(buf.data(), end);
  if (text.find_first_not_of("-0.") == std::string::npos) {
    text = text.front() == '-' ? text.substr(1) : text;  // "-0.0000" reads badly; write "0.0000"
  }
  return text;
}

std::vector<DemoBoat> DemoBoats() {
  return {Runabout24(), Sport32(),       Prism20(),        Patrol40(),     Console28(),
          Cruiser50(),  SplineFirst36(), SplineSecond45(), SplineThird60()};
}

const DemoBoat& FindBoat(const std::vector<DemoBoat>& boats, const std::string& file) {
  for (const DemoBoat& b : boats) {
    if (b.File == file) {
      return b;
    }
  }
  throw std::out_of_range("no sample boat " + file);
}

}  // namespace vrd::demo
