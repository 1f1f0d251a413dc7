// Offset tables of spline hulls and slope tables, and the cubic splines fitted through them.
#pragma once

#include <cstdint>

namespace vrd {

// Derivatives of a cubic spline at the start of one knot interval.
struct SplineCoef {
  double D1 = 0;  // first derivative
  double D2 = 0;  // second derivative
  double D3 = 0;  // third derivative
};

inline constexpr int kMaxSplinePoints = 30;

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

}  // namespace vrd
