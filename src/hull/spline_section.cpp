// Sections of spline hulls and the bottom curve of the slope tables; see spline_hull.h.
#include <algorithm>
#include <cmath>
#include <span>

#include "core/errors.h"
#include "hull/spline_hull.h"

namespace vrd {

namespace {

// Degrees to radians for the panel angle of the third variant (a factor of its own, kept
// apart from those of the parametric hull).
constexpr double kPanelDegToRad = 0.0174532925199444;

// Below this a bottom-curve coefficient counts as absent: the curve is then of lower degree.
// It lies just above the smallest normal float32, so only a coefficient that is zero up to
// the rounding of single-precision table data is dropped.
constexpr double kAbsentCoef = 1e-35;
// A straight bottom (no quadratic or cubic term) must rise from keel to chine at least this
// much per unit of t; a flatter one has no usable section.
constexpr double kMinStraightSlope = 1e-6;

// The knot list that a spline starting at `first` is evaluated over.
std::span<const double> KnotsFrom(const SplineTables& t, int first) {
  const auto list = [](const double* knots, std::int16_t count) {
    const int n = std::clamp<int>(count, 0, kMaxSplinePoints);
    return std::span<const double>(knots, static_cast<std::size_t>(n));
  };
  if (first < 0) {
    return list(t.DeckKnots, t.DeckKnotCount);
  }
  if (first == 0) {
    return list(t.HullKnots, t.HullKnotCount);
  }
  return list(t.AftKnots, t.AftKnotCount);
}

struct Sample {
  double value = 0;  // S(column, x)
  double slope = 0;  // S'(column, x)
};

// The spline of `column` (fitted from point `first`) at x: (j, h) = FindKnot(x); the piece of
// knot j is entry j - 1 of the spline, its value at the knot that of point first + j - 1.
Sample At(const SplineTables& t, const OffsetColumn& column, const SplineCoefs& spline, int first,
          double x) {
  const KnotPosition k = FindKnot(KnotsFrom(t, first), x);
  const SplineCoef& c = spline[k.j - 1];
  const double y = column[first + k.j];  // point first + j - 1 is at index first + j
  return {SplineValue(c, k.h, y), SplineSlope(c, k.h)};
}

// P'(t) = C1 + 2 C2 t + 3 C3 t^2 keeps its sign on [0, 1]: the bottom climbs from the keel to
// the chine without a horizontal tangent.
bool SlopeKeepsSign(double C1, double C2, double C3) {
  if (std::fabs(C3) < kAbsentCoef) {
    if (std::fabs(C2) < kAbsentCoef) {
      return C1 > kMinStraightSlope;
    }
    // P' = C1 + 2 C2 t vanishes at t* = -C1 / (2 C2).
    const double tStar = -C1 / (2 * C2);
    return tStar < 0 || tStar > 1;
  }
  // P' vanishes at t = (-C2 +- sqrt(D)) / (3 C3), D = C2^2 - 3 C1 C3.
  const double D = C2 * C2 - 3 * C1 * C3;
  if (D < 0) {
    return true;
  }
  const double t1 = (-C2 + std::sqrt(D)) / (3 * C3);
  const double t2 = (-C2 - std::sqrt(D)) / (3 * C3);
  const auto inside = [](double t) { return t >= 0 && t <= 1; };
  return !inside(t1) && !inside(t2);
}

}  // namespace

SplineVariant VariantOf(const BoatRecord& boat) {
  if (boat.SplineFlagA == 0) {
    return SplineVariant::First;
  }
  return boat.SplineFlagB != 0 ? SplineVariant::Third : SplineVariant::Second;
}

void BottomCurve(double r, double s0, double s1, HullSection& section, Messages& messages) {
  // P(t) = C1 t + C2 t^2 + C3 t^3 with P(1) = r, P'(0) = r / s0 = C1 and P'(1) = r / s1 = q:
  //   C2 = 3 r - q - 2 C1,  C3 = q + C1 - 2 r.
  const double C1 = Divide(r, s0);
  const double q = Divide(r, s1);
  section.BottomC1 = C1;
  section.BottomC2 = Finite(3 * r - q - 2 * C1);
  section.BottomC3 = Finite(q + C1 - 2 * r);
  if (!SlopeKeepsSign(section.BottomC1, section.BottomC2, section.BottomC3)) {
    messages.Report(kSlopeError);
  }
}

void SplineSection(const SplineTables& t, SplineVariant variant, HullSection& section, double x,
                   Messages& messages) {
  // Table heights are measured up from the table's base line; k0, the keel height at the bow
  // point, puts them on the reference line through the keel there.
  const double k0 = t.OffKeel[0 + 1];
  const auto at = [&](const OffsetColumn& column, const SplineCoefs& spline, int first) {
    return At(t, column, spline, first, x);
  };

  section.DeckHalfBreadth = at(t.OffDeckB, t.DeckSpline, -1).value;
  section.SheerZ = at(t.OffSheer, t.SheerSpline, -1).value - k0;

  switch (variant) {
    case SplineVariant::First: {
      const Sample keel = at(t.OffKeel, t.KeelSpline, 0);
      const Sample chineH = at(t.OffChineH, t.ChineHSpline, 0);
      section.KeelZ = k0 - keel.value;
      section.KeelSlope = -keel.slope;
      section.ChineHalfBreadth = at(t.OffChineB, t.ChineBSpline, 0).value;
      section.ChineZ = k0 - chineH.value;
      section.ChineSlope = -chineH.slope;
      section.Chine2HalfBreadth = section.ChineHalfBreadth;
      section.Chine2Z = section.ChineZ;
      section.Chine2Slope = section.ChineSlope;
      const double r = Divide(section.ChineHalfBreadth, section.KeelZ - section.ChineZ);
      BottomCurve(r, at(t.OffKeelRatio, t.KeelRatioSpline, 0).value,
                  at(t.OffChineRatio, t.ChineRatioSpline, 0).value, section, messages);
      break;
    }
    case SplineVariant::Second: {
      const Sample chineH = at(t.OffChineH, t.ChineHSpline, 0);
      section.ChineHalfBreadth = at(t.OffChineB, t.ChineBSpline, 0).value;
      section.ChineZ = k0 - chineH.value;
      section.ChineSlope = -chineH.slope;
      if (x <= t.Station1X) {
        // Forefoot: a straight keel from the bow point (depth 0) to point 1, no second chine
        // and a straight bottom.
        //   KeelZ = (k0 - OffKeel(1)) x / Station1X,  KeelSlope = KeelZ / x.
        section.KeelZ = Divide((k0 - t.OffKeel[1 + 1]) * x, t.Station1X);
        section.KeelSlope = Divide(section.KeelZ, x);
        section.Chine2HalfBreadth = 0;
        section.Chine2Z = section.KeelZ;
        section.Chine2Slope = section.KeelSlope;
        section.BottomC1 = 1;
        section.BottomC2 = 0;
        section.BottomC3 = 0;
        break;
      }
      const Sample keel = at(t.OffKeel, t.KeelSpline, 1);
      const Sample chine2H = at(t.OffChine2H, t.Chine2HSpline, 1);
      section.KeelZ = k0 - keel.value;
      section.KeelSlope = -keel.slope;
      section.Chine2HalfBreadth = at(t.OffChine2B, t.Chine2BSpline, 1).value;
      section.Chine2Z = k0 - chine2H.value;
      section.Chine2Slope = -chine2H.slope;
      const double r = Divide(section.Chine2HalfBreadth, section.KeelZ - section.Chine2Z);
      BottomCurve(r, at(t.OffKeelRatio, t.KeelRatioSpline, 1).value,
                  at(t.OffChineRatio, t.ChineRatioSpline, 1).value, section, messages);
      break;
    }
    case SplineVariant::Third: {
      const Sample keel = at(t.OffKeel, t.KeelSpline, 0);
      const Sample chineB = at(t.OffChineB, t.ChineBSpline, 0);
      const Sample chine2B = at(t.OffChine2B, t.Chine2BSpline, 0);
      const Sample chine2H = at(t.OffChine2H, t.Chine2HSpline, 0);
      const Sample angle = at(t.OffChineAngle, t.AngleSpline, 0);
      section.KeelZ = k0 - keel.value;
      section.KeelSlope = -keel.slope;
      section.ChineHalfBreadth = chineB.value;
      section.Chine2HalfBreadth = chine2B.value;
      section.Chine2Z = k0 - chine2H.value;
      section.Chine2Slope = -chine2H.slope;
      // The panel between the second chine and the chine rises at the angle a over its width
      // w:  ChineZ = Chine2Z - w tan a, and its x-derivative
      //   ChineSlope = Chine2Slope - (w' tan a + w a' / cos^2 a).
      const double a = angle.value * kPanelDegToRad;
      const double sinA = std::sin(a);
      const double cosA = std::cos(a);
      const double tanA = Divide(sinA, cosA);
      const double w = section.ChineHalfBreadth - section.Chine2HalfBreadth;
      const double wSlope = chineB.slope - chine2B.slope;
      section.ChineZ = section.Chine2Z - w * tanA;
      section.ChineSlope = section.Chine2Slope -
                           (wSlope * tanA + Divide(w * kPanelDegToRad * angle.slope, cosA * cosA));
      const double r = Divide(section.Chine2HalfBreadth, section.KeelZ - section.Chine2Z);
      BottomCurve(r, at(t.OffKeelRatio, t.KeelRatioSpline, 0).value,
                  at(t.OffChineRatio, t.ChineRatioSpline, 0).value, section, messages);
      break;
    }
  }
  RequireFinite(section);
}

void SlopeTableBottom(const SplineTables& t, HullSection& section, double x, Messages& messages) {
  const double r = Divide(section.ChineHalfBreadth, section.KeelZ - section.ChineZ);
  BottomCurve(r, At(t, t.OffKeelRatio, t.KeelRatioSpline, 0, x).value,
              At(t, t.OffChineRatio, t.ChineRatioSpline, 0, x).value, section, messages);
}

}  // namespace vrd
