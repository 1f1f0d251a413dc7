// Offset tables of spline hulls and slope tables, and the cubic splines fitted through them:
// the fit (not-a-knot interpolating cubic), the knot search and the evaluation of a piece.
#pragma once

#include <cstdint>
#include <span>

namespace vrd {

// Derivatives of a cubic spline at the start of one knot interval.
struct SplineCoef {
  double D1 = 0;  // first derivative
  double D2 = 0;  // second derivative
  double D3 = 0;  // third derivative
};

inline constexpr int kMaxSplinePoints = 30;
// A not-a-knot cubic needs two interior knots to tie the third derivative at.
inline constexpr int kMinSplinePoints = 4;
// Columns hold points -1 to 30; index = point + 1.
inline constexpr int kColumnSize = 32;

using OffsetColumn = float[kColumnSize];
using SplineCoefs = SplineCoef[kMaxSplinePoints];

// Columns are indexed by point number + 1 (point -1, the forward end of the deck, is index 0).
struct SplineTables {
  float OffX[32] = {};           // ft
  float OffKeel[32] = {};        // ft
  float OffChineB[32] = {};      // ft
  float OffChineH[32] = {};      // ft
  float OffChine2B[32] = {};     // ft
  float OffChine2H[32] = {};     // ft
  float OffDeckB[32] = {};       // ft
  float OffSheer[32] = {};       // ft
  float OffKeelRatio[32] = {};   // -
  float OffChineRatio[32] = {};  // -
  float OffChineAngle[32] = {};  // deg
  std::int16_t LastPoint = 0;
  float Station1X = 0;  // ft
  double DeckKnots[kMaxSplinePoints] = {};
  std::int16_t DeckKnotCount = 0;
  double HullKnots[kMaxSplinePoints] = {};
  std::int16_t HullKnotCount = 0;
  double AftKnots[kMaxSplinePoints] = {};
  std::int16_t AftKnotCount = 0;
  SplineCoef KeelSpline[kMaxSplinePoints] = {};
  SplineCoef ChineBSpline[kMaxSplinePoints] = {};
  SplineCoef ChineHSpline[kMaxSplinePoints] = {};
  SplineCoef Chine2BSpline[kMaxSplinePoints] = {};
  SplineCoef Chine2HSpline[kMaxSplinePoints] = {};
  SplineCoef DeckSpline[kMaxSplinePoints] = {};
  SplineCoef SheerSpline[kMaxSplinePoints] = {};
  SplineCoef KeelRatioSpline[kMaxSplinePoints] = {};
  SplineCoef ChineRatioSpline[kMaxSplinePoints] = {};
  SplineCoef AngleSpline[kMaxSplinePoints] = {};
};

// Fits the not-a-knot cubic spline through the points `first` to `last` of `column` over the
// positions `offX` (both indexed by point + 1) and writes its entries 0 to last - first. Needs
// kMinSplinePoints to kMaxSplinePoints points (std::invalid_argument otherwise). A pivot below
// 1e-80 (a degenerate system) leaves `spline` as it was; a zero knot interval or another zero
// divisor throws FloatError.
void FitSpline(const OffsetColumn& offX, const OffsetColumn& column, int first, int last,
               SplineCoefs& spline);

// Knot j (1-based) of a knot list and the offset h of a position from it.
struct KnotPosition {
  int j = 1;
  double h = 0;  // ft
};

// The interval of `knots` that holds x: (j, x - K(j)) with K(j) <= x < K(j+1); (n, 0) at or
// beyond the last knot; (1, x - K(1)) before the first (h < 0, the first piece extended). An
// empty list gives (1, 0).
KnotPosition FindKnot(std::span<const double> knots, double x);

// y + D1 h + D2 h^2/2 + D3 h^3/6: the spline at offset h from a knot where it is y.
double SplineValue(const SplineCoef& c, double h, double y);

// D1 + D2 h + D3 h^2/2: the spline's first derivative at offset h from a knot.
double SplineSlope(const SplineCoef& c, double h);

}  // namespace vrd
