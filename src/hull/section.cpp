// The cross-section of a parametric hull at a position along it, the keel profile and the
// table of drawn stations; see hull.h.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "hull/hull.h"
#include "hull/spline_hull.h"

namespace vrd {

namespace {

// Below this distance from the bow point the chine of profile A is taken as the bow point
// itself: the powers of r2 are then far below anything drawn.
constexpr double kBowPointTolerance = 1e-8;
// The bottom curve is left alone this close to the bow point, where keel and chine meet and
// their breadth-over-depth ratio is 0 / 0.
constexpr double kBottomCurveStart = 1e-6;
// Position of the first drawn station: just aft of the bow point, where the formulas are
// regular.
constexpr double kFirstStationX = 0.0001;

// The deadrise angle beta at x for hull types 4 to 6, q3 = 1 - x / DeadriseRunLength:
//   beta = AftRad + Span (BlendC q3^ExpA + Blend q3^ExpB) while q3 > 0, AftRad beyond;
//   beta' = (DA q3^ExpA + DB q3^ExpB) Rate / q3, and (tan beta)' = beta' / cos^2 beta.
struct Deadrise {
  double tanBeta = 0;
  double tanBetaSlope = 0;  // 1/ft
};

Deadrise DeadriseAt(const BoatRecord& b, double x, Messages& m) {
  const double q3 = 1 - Divide(x, b.DeadriseRunLength);
  double beta = b.DeadriseAftRad;
  double betaSlope = 0;
  if (q3 > 0) {
    const double pA = AXB(q3, b.DeadriseExpA, m);
    const double pB = AXB(q3, b.DeadriseExpB, m);
    beta = b.DeadriseAftRad + b.DeadriseSpan * (b.DeadriseBlendC * pA + b.DeadriseBlend * pB);
    betaSlope = (b.DeadriseDA * pA + b.DeadriseDB * pB) * b.DeadriseRate / q3;
  }
  const double sinB = std::sin(beta);
  const double cosB = std::cos(beta);
  return {Divide(sinB, cosB), Divide(betaSlope, cosB * cosB)};
}

// Forebody chine plan-form: PlanAmp (1 - (q1 PlanScale)^AA)^PlanExp - PlanOffset.
double PlanFormFore(const BoatRecord& b, double q1, Messages& m) {
  return b.PlanAmp * AXB(1 - AXB(q1 * b.PlanScale, b.AA, m), b.PlanExp, m) - b.PlanOffset;
}

// Afterbody chine plan-form: Beam/2 - (C1 d + C2 d^2 + C3 d^3), d = x - ForeLength.
double PlanFormAft(const BoatRecord& b, double d) {
  return 0.5 * b.Beam - (b.ChineC1 * d + b.ChineC2 * d * d + b.ChineC3 * d * d * d);
}

// Chine depth and slope of profiles A and B up to ChineRunLength, where they reach
// ChineDepth with a horizontal tangent (r2 = x / ChineRunLength, q2 = 1 - r2):
//   A: ChineZ = ChineDepth (2 r2^ExpA - r2^ExpB),
//      ChineSlope = ChineDepth / ChineRunLength (2 ExpA r2^(ExpA-1) - ExpB r2^(ExpB-1));
//   B: ChineZ = ChineDepth (1 - q2^ChineExp),
//      ChineSlope = ChineExp ChineDepth / ChineRunLength q2^(ChineExp-1).
void ChineProfile(const BoatRecord& b, bool profileA, double x, HullSection& sec, Messages& m) {
  // A run length that is not a number would put the whole chine at full depth without a word.
  if (!(x < Finite(b.ChineRunLength))) {
    sec.ChineZ = b.ChineDepth;
    sec.ChineSlope = 0;
    return;
  }
  const double r2 = Divide(x, b.ChineRunLength);
  if (profileA) {
    sec.ChineZ = b.ChineDepth * (2 * AXB(r2, b.ChineExpA, m) - AXB(r2, b.ChineExpB, m));
    sec.ChineSlope = Divide(b.ChineDepth, b.ChineRunLength) *
                     (2.0 * b.ChineExpA * AXB(r2, b.ChineExpA - 1.0, m) -
                      b.ChineExpB * AXB(r2, b.ChineExpB - 1.0, m));
  } else {
    const double q2 = 1 - r2;
    sec.ChineZ = b.ChineDepth * (1 - AXB(q2, b.ChineExp, m));
    sec.ChineSlope =
        Divide(double{b.ChineExp} * b.ChineDepth, b.ChineRunLength) * AXB(q2, b.ChineExp - 1.0, m);
  }
}

// The chine of the deadrise hull (type 4): the bottom runs from the keel at the deadrise angle
// out to the plan-form half-breadth b:
//   ChineZ = KeelZ - b tan(beta),  ChineSlope = KeelSlope - b (tan beta)' - b' tan(beta),
// with b' the x-derivative of the plan-form:
//   fore, w = 1 - (q1 PlanScale)^AA:  b' = q1^(AA-1) (w^PlanExp / w) PlanSlopeScale (0 for w <= 0),
//   aft:                              b' = -(C1 + 2 C2 d + 3 C3 d^2).
void DeadriseChine(const BoatRecord& b, bool fore, double q1, double d, const Deadrise& dr,
                   HullSection& sec, Messages& m) {
  double breadthSlope = 0;
  if (fore) {
    const double w = 1 - AXB(q1 * b.PlanScale, b.AA, m);
    if (w > 0) {
      breadthSlope = AXB(q1, b.AA - 1.0, m) * (AXB(w, b.PlanExp, m) / w) * b.PlanSlopeScale;
    }
  } else {
    breadthSlope = -(b.ChineC1 + 2.0 * b.ChineC2 * d + 3.0 * b.ChineC3 * d * d);
  }
  sec.ChineZ = sec.KeelZ - sec.ChineHalfBreadth * dr.tanBeta;
  sec.ChineSlope =
      sec.KeelSlope - sec.ChineHalfBreadth * dr.tanBetaSlope - breadthSlope * dr.tanBeta;
}

// Deck half-breadth, s = x + DeckOverhang measured from the forward end of the deck:
//   fore: DeckBeam/2 (1 - (1 - s / DeckForeLength)^DeckExpA)^DeckExpB,
//   aft:  DeckBeam/2 - (DeckC1 d + DeckC2 d^2 + DeckC3 d^3).
double DeckHalfBreadth(const BoatRecord& b, bool fore, double s, double d, Messages& m) {
  if (fore) {
    const double u = 1 - Divide(s, b.DeckForeLength);
    return 0.5 * b.DeckBeam * AXB(1 - AXB(u, b.DeckExpA, m), b.DeckExpB, m);
  }
  return 0.5 * b.DeckBeam - (b.DeckC1 * d + b.DeckC2 * d * d + b.DeckC3 * d * d * d);
}

// Sheer height: from SheerBow at s = 0 to SheerLow at s = SheerLowS and on to SheerTransom at
// the transom (s = Length + DeckOverhang):
//   s <  SheerLowS: SheerLow + (SheerBow - SheerLow) (1 - s / SheerLowS)^SheerExpFwd,
//   s >= SheerLowS: SheerLow + (SheerTransom - SheerLow)
//                   ((s - SheerLowS) / (Length + DeckOverhang - SheerLowS))^SheerExpAft.
double SheerHeight(const BoatRecord& b, double s, Messages& m) {
  if (s < b.SheerLowS) {
    const double u = 1 - Divide(s, b.SheerLowS);
    return b.SheerLow + (double{b.SheerBow} - b.SheerLow) * AXB(u, b.SheerExpFwd, m);
  }
  const double run = double{b.Length} + b.DeckOverhang - b.SheerLowS;
  const double u = Divide(s - b.SheerLowS, run);
  return b.SheerLow + (double{b.SheerTransom} - b.SheerLow) * AXB(u, b.SheerExpAft, m);
}

// Bottom curve and second chine of every parametric section. A straight bottom from the keel
// to the chine has BottomC1 = ChineHalfBreadth / (KeelZ - ChineZ); the slope table bends it.
void Tail(const BoatRecord& b, const SplineTables& tables, double x, HullSection& sec,
          Messages& m) {
  if (x > kBottomCurveStart) {
    if (b.SlopeTables != 0) {
      SlopeTableBottom(tables, sec, x, m);
    } else {
      sec.BottomC1 = Divide(sec.ChineHalfBreadth, sec.KeelZ - sec.ChineZ);
      sec.BottomC2 = 0;
      sec.BottomC3 = 0;
    }
  }
  sec.Chine2Z = sec.ChineZ;
  sec.Chine2HalfBreadth = sec.ChineHalfBreadth;
  sec.Chine2Slope = sec.ChineSlope;
}

}  // namespace

void RequireFinite(const HullSection& s) {
  for (const double v : {s.ChineHalfBreadth, s.Chine2HalfBreadth, s.KeelZ, s.ChineZ, s.Chine2Z,
                         s.KeelSlope, s.ChineSlope, s.Chine2Slope, s.DeckHalfBreadth, s.SheerZ,
                         s.BottomC1, s.BottomC2, s.BottomC3}) {
    Finite(v);
  }
}

void KeelProfile(const BoatRecord& b, double x, double q1, HullSection& sec, Messages& m) {
  // Forebody keel, rising from KeelDepth at the maximum-beam station to 0 at the bow point:
  //   k0 = KeelDepth (1 - q1^KeelExp),  k1 = q1^(KeelExp-1) KeelExp KeelSlopeScale.
  double k0 = b.KeelDepth;
  double k1 = 0;
  if (q1 > 0) {
    k0 = b.KeelDepth * (1 - AXB(q1, b.KeelExp, m));
    k1 = AXB(q1, b.KeelExpM1, m) * b.KeelExp * b.KeelSlopeScale;
  }
  if (b.KeelBend == 0) {
    sec.KeelZ = k0;
    sec.KeelSlope = k1;
    return;
  }
  // Keel-line bend, 0 at the bow point and at the transom, with t = x / Length,
  // e = KeelBend t + 1, P = e^KeelBendExp:
  //   KeelZ = k0 + KeelDepth t (P - KeelBendRef),
  //   KeelSlope = k1 + KeelDepth / Length (P + KeelBendDP t e^(KeelBendExp-1) - KeelBendRef).
  const double t = Divide(x, b.Length);
  const double e = b.KeelBend * t + 1;
  const double P = AXB(e, b.KeelBendExp, m);
  sec.KeelZ = k0 + b.KeelDepth * t * (P - b.KeelBendRef);
  sec.KeelSlope = k1 + Divide(b.KeelDepth, b.Length) *
                           (P + b.KeelBendDP * t * AXB(e, b.KeelBendExpM1, m) - b.KeelBendRef);
}

void EvaluateSection(const BoatRecord& b, const SplineTables& tables, HullSection& sec, double x,
                     Messages& m) {
  const HullForm form = HullFormOf(b);
  if (form == HullForm::Spline) {
    SplineSection(tables, VariantOf(b), sec, x, m);
    return;
  }
  if (form == HullForm::Prismatic) {
    // The same section everywhere; none of the longitudinal profiles applies.
    sec.ChineHalfBreadth = 0.5 * b.Beam;
    sec.DeckHalfBreadth = 0.5 * b.Beam;
    sec.KeelZ = b.KeelDepth;
    sec.ChineZ = b.ChineDepth;
    sec.KeelSlope = 0;
    sec.ChineSlope = 0;
    sec.SheerZ = 0;
    Tail(b, tables, x, sec, m);
    RequireFinite(sec);
    return;
  }

  // s from the forward end of the deck, q1 = 1 - x / ForeLength, d aft of the maximum beam.
  const double s = x + b.DeckOverhang;
  const double q1 = 1 - Divide(x, b.ForeLength);
  const double d = x - b.ForeLength;
  const bool fore = x < b.ForeLength;
  if (x >= 0) {
    KeelProfile(b, x, q1, sec, m);
  }
  const Deadrise dr = HasDeadrise(form) ? DeadriseAt(b, x, m) : Deadrise{};

  switch (form) {
    case HullForm::ProfileAPlan:
    case HullForm::ProfileBPlan:
      ChineProfile(b, form == HullForm::ProfileAPlan, x, sec, m);
      sec.ChineHalfBreadth = fore ? PlanFormFore(b, q1, m) : PlanFormAft(b, d);
      if (form == HullForm::ProfileAPlan && fore && x < kBowPointTolerance) {
        sec.ChineZ = 0;
        sec.ChineHalfBreadth = 0;
      }
      break;
    case HullForm::ProfileADeadrise:
    case HullForm::ProfileBDeadrise:
      // The bottom at the deadrise angle from the keel reaches the chine of the profile at
      //   ChineHalfBreadth = (KeelZ - ChineZ) / tan(beta).
      ChineProfile(b, form == HullForm::ProfileADeadrise, x, sec, m);
      if (form == HullForm::ProfileADeadrise && fore && x < kBowPointTolerance) {
        sec.ChineZ = 0;
        sec.ChineHalfBreadth = 0;
      } else {
        sec.ChineHalfBreadth = Divide(sec.KeelZ - sec.ChineZ, dr.tanBeta);
      }
      break;
    case HullForm::Deadrise:
      sec.ChineHalfBreadth = fore ? PlanFormFore(b, q1, m) : PlanFormAft(b, d);
      DeadriseChine(b, fore, q1, d, dr, sec, m);
      break;
    case HullForm::Prismatic:
    case HullForm::Spline:
      break;
  }
  sec.DeckHalfBreadth = DeckHalfBreadth(b, fore, s, d, m);
  sec.SheerZ = SheerHeight(b, s, m);
  Tail(b, tables, x, sec, m);
  RequireFinite(sec);
}

HullForm HullFormOf(const BoatRecord& boat) {
  if (boat.HullType < 1) {
    throw RunError("HullType = " + std::to_string(boat.HullType) +
                   " is not a hull type (1 to 6 parametric, 7 or more spline)");
  }
  return boat.HullType >= 7 ? HullForm::Spline : static_cast<HullForm>(boat.HullType);
}

bool HasDeadrise(HullForm form) {
  return form == HullForm::Deadrise || form == HullForm::ProfileADeadrise ||
         form == HullForm::ProfileBDeadrise;
}

double StationX(const BoatRecord& boat, int i) {
  // Entry i at i Length / 40 puts entry 40 at the transom whatever the run's StationCount.
  if (i == 0) {
    return kFirstStationX;
  }
  const double spacing = boat.Length / double{kDrawnStations};
  return i * spacing;
}

void FillStationTable(const BoatRecord& boat, const SplineTables& tables, StationTable& table,
                      Messages& messages) {
  for (int i = 0; i <= kDrawnStations; ++i) {
    EvaluateSection(boat, tables, table[static_cast<std::size_t>(i)], StationX(boat, i), messages);
  }
}

}  // namespace vrd
