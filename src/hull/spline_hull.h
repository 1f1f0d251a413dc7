// Sections of spline hulls, evaluated from the fitted offset tables, and the bottom curve that
// the slope tables give parametric hulls.
#pragma once

#include "core/messages.h"
#include "files/records.h"
#include "hull/hull.h"
#include "hull/spline.h"

namespace vrd {

// The three layouts of a spline hull, chosen by the boat's two flags.
enum class SplineVariant {
  First,   // one chine
  Second,  // a second chine from point 1 on, a straight keel from the bow point to point 1
  Third,   // a second chine from the bow point on, the chine height from the panel angle
};

// SplineFlagA false: First; A and B true: Third; A true, B false: Second.
SplineVariant VariantOf(const BoatRecord& boat);

// Message of a bottom curve whose slope vanishes between keel and chine.
inline constexpr const char* kSlopeError = "Error in Slope specification";

// The bottom curve P(t) = C1 t + C2 t^2 + C3 t^3 (t from 0 at the keel to 1 at the chine) with
// P(1) = r, P'(0) = r / s0 and P'(1) = r / s1, written into the section's BottomC1..3. Reports
// kSlopeError when P' vanishes on [0, 1]; the coefficients stay as computed. Throws FloatError
// for s0 or s1 of 0.
void BottomCurve(double r, double s0, double s1, HullSection& section, Messages& messages);

// Fills every field of `section` at x (ft) from the tables of a spline hull of `variant`.
// Throws FloatError for a zero divisor (a keel at the height of the chine, a zero Station1X,
// a zero bottom-slope divisor).
void SplineSection(const SplineTables& tables, SplineVariant variant, HullSection& section,
                   double x, Messages& messages);

// Fills BottomC1..3 from the slope table at x, with r = ChineHalfBreadth / (KeelZ - ChineZ) of
// the section as evaluated so far. Throws FloatError for a zero divisor.
void SlopeTableBottom(const SplineTables& tables, HullSection& section, double x,
                      Messages& messages);

}  // namespace vrd
