// The power function of the hull and sea formulas, the preparation of a hull's derived
// coefficients and the run-level constants; see hull.h.
#include <cmath>
#include <string>

#include "core/errors.h"
#include "hull/hull.h"
#include "hull/offset_files.h"
#include "hull/spline_hull.h"

namespace vrd {

namespace {

// Degrees to radians. The plan-view transom angles use a factor rounded to nine decimals, the
// deadrise angles the full-precision one. The two differ in the tenth digit and are kept apart
// so that every derived coefficient comes out as the boat's designers computed it.
constexpr double kTransomDegToRad = 0.017453293;
constexpr double kDeadriseDegToRad = 0.017453292519944444;

// tan(angle) as sin / cos from one sine-and-cosine evaluation.
double Tangent(double angle) {
  return Divide(std::sin(angle), std::cos(angle));
}

// Afterbody cubic of a half-breadth, from the maximum-beam station (d = 0) to the transom
// (d = h): half-breadth = b0 - (C1 d + C2 d^2 + C3 d^3), starting with slope -c and ending g
// narrower with slope -tanT:
//   C1 = c,  C2 = (3 g/h - tanT - 2 c) / h,  C3 = (tanT + c - 2 g/h) / h^2.
// Zero when there is no afterbody (h <= 0).
void AfterbodyCubic(double h, double g, double c, double tanT, float& C1, float& C2, float& C3) {
  if (!(h > 0)) {
    C1 = C2 = C3 = 0;
    return;
  }
  C1 = ToSingle(c);
  C2 = ToSingle((3 * g / h - tanT - 2 * c) / h);
  C3 = ToSingle((tanT + c - 2 * g / h) / (h * h));
}

// Steps of the parametric preparation after Length and ChineRunLength. Returns false when AA
// is below 1: nothing further is derived and the slope table is not read.
bool PrepareParametric(BoatRecord& b, Messages& messages) {
  const double tanC = Tangent(b.ChineTransomAngle * kTransomDegToRad);
  if (b.AA < 1) {
    messages.Report(kAAError);
    return false;
  }
  // The forebody plan-form meets the afterbody with a horizontal tangent unless AA is exactly
  // 1, where its slope at x = ForeLength is -c = 0.5 AA PlanExp Beam / ForeLength.
  const double c = b.AA == 1 ? Divide(-0.5 * b.AA * b.PlanExp * b.Beam, b.ForeLength) : 0.0;
  AfterbodyCubic(b.AftLength, (double{b.Beam} - b.TransomBeam) * 0.5, c, tanC, b.ChineC1, b.ChineC2,
                 b.ChineC3);

  // Forebody chine plan-form (see ChineHalfBreadth): PlanAmp (1 - (q1 PlanScale)^AA)^PlanExp -
  // PlanOffset, 0 at the bow point (q1 = 1) and Beam/2 at q1 = 0:
  //   PlanBowC = 1 - (1 - (1/BowOffsetRatio + 1)^(-1/PlanExp))^(1/AA),  PlanScale = 1 - PlanBowC.
  b.PlanOffset = ToSingle(0.5 * b.Beam * b.BowOffsetRatio);
  const double inner = AXB(Divide(1.0, b.BowOffsetRatio) + 1, -Divide(1.0, b.PlanExp), messages);
  b.PlanBowC = ToSingle(1 - AXB(1 - inner, Divide(1.0, b.AA), messages));
  b.PlanScale = ToSingle(1 - double{b.PlanBowC});
  b.PlanAmp = ToSingle(0.5 * b.Beam + b.PlanOffset);

  // The deck edge: the same construction from the forward end of the deck.
  b.DeckForeLength = ToSingle(double{b.ForeLength} + b.DeckOverhang);
  b.DeckBeam = ToSingle(2.0 * b.DeckFlare + b.Beam);
  const double tanD = Tangent(b.DeckTransomAngle * kTransomDegToRad);
  const double cDeck =
      b.DeckExpA == 1 ? Divide(-0.5 * b.DeckExpA * b.DeckExpB * b.DeckBeam, b.DeckForeLength) : 0.0;
  AfterbodyCubic(b.AftLength, (double{b.DeckBeam} - b.TransomBeam - 2.0 * b.DeckFlareTransom) * 0.5,
                 cDeck, tanD, b.DeckC1, b.DeckC2, b.DeckC3);

  // Sheer low point from the forward end of the deck, and the keel terms of KeelProfile.
  b.SheerLowS = ToSingle(double{b.SheerLowX} + b.DeckOverhang);
  b.KeelBendRef = ToSingle(AXB(1.0 + b.KeelBend, b.KeelBendExp, messages));
  b.KeelSlopeScale = ToSingle(Divide(b.KeelDepth, b.ForeLength));
  b.KeelBendDP = ToSingle(double{b.KeelBend} * b.KeelBendExp);
  b.KeelBendExpM1 = ToSingle(double{b.KeelBendExp} - 1);
  b.KeelExpM1 = ToSingle(double{b.KeelExp} - 1);

  if (HasDeadrise(HullFormOf(b))) {
    // Deadrise beta(x) = AftRad + Span (BlendC q3^ExpA + Blend q3^ExpB), q3 = 1 - x / RunLength;
    // beta' = (DA q3^ExpA + DB q3^ExpB) Rate / q3 with DA = ExpA BlendC, DB = ExpB Blend and
    // Rate = -Span / RunLength.
    b.DeadriseAftRad = ToSingle(kDeadriseDegToRad * b.DeadriseAft);
    b.DeadriseBowRad = ToSingle(kDeadriseDegToRad * b.DeadriseBow);
    b.DeadriseBlendC = ToSingle(1 - double{b.DeadriseBlend});
    b.DeadriseDA = ToSingle(double{b.DeadriseExpA} * b.DeadriseBlendC);
    b.DeadriseDB = ToSingle(double{b.DeadriseExpB} * b.DeadriseBlend);
    b.DeadriseSpan = ToSingle(double{b.DeadriseBowRad} - b.DeadriseAftRad);
    b.DeadriseRate = ToSingle(-Divide(b.DeadriseSpan, b.DeadriseRunLength));
  }
  return true;
}

}  // namespace

double AXB(double a, double b, Messages& messages) {
  // A base or an exponent that is not a finite number comes only from a damaged boat file;
  // a^inf would be a silent 0, 1 or infinity, so it is refused.
  Finite(a);
  Finite(b);
  // Bases at or below 1e-300 give 0 (0^0 included): the formulas raise a shrinking distance
  // to a power, and a base that small stands for zero. A negative base is a data fault.
  if (a <= 1e-300) {
    if (a < 0) {
      messages.Report(kAxbError);
    }
    return 0;
  }
  return Finite(std::exp(b * std::log(a)));
}

void PrepareHull(BoatRecord& boat, SplineTables& tables, const SplineSource& source,
                 Messages& messages) {
  const HullForm form = HullFormOf(boat);
  if (form == HullForm::Spline) {
    ReadSplineHull(VariantOf(boat), boat, tables, source, messages);
    return;
  }
  boat.Length = ToSingle(double{boat.AftLength} + boat.ForeLength);
  // The chine reaches its full depth no sooner than the maximum-beam station.
  if (boat.ChineRunLength < boat.ForeLength) {
    boat.ChineRunLength = boat.ForeLength;
  }
  if (form != HullForm::Prismatic && !PrepareParametric(boat, messages)) {
    return;
  }
  if (boat.SlopeTables != 0) {
    ReadSlopeTable(tables, source, messages);
  }
}

void DeriveRunConstants(const BoatRecord& boat, const RunParams& run, HullModel& hull) {
  // The drawn stations always divide the hull in kDrawnStations; a run without a usable
  // StationCount gets that spacing.
  const int count = run.StationCount >= 1 ? run.StationCount : kDrawnStations;
  hull.StationSpacing = Divide(boat.Length, count);
  hull.CGDepth = Finite(double{boat.KeelDepth} - boat.VCG);
}

}  // namespace vrd
