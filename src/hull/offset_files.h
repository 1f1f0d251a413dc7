// Readers of the offset tables: the spline hull files of the three variants and the slope
// tables of parametric hulls. Plain text, one point per line.
#pragma once

#include "core/messages.h"
#include "files/records.h"
#include "hull/hull.h"
#include "hull/spline.h"
#include "hull/spline_hull.h"

namespace vrd {

// Message for a spline or slope-table file that cannot be opened; the boat file's name follows.
inline constexpr const char* kNoSplineFile = "No Spline File for=";

// Reads the spline hull file of `source` in the layout of `variant`, sets the hull's fields of
// `boat` from it (Length, DeckOverhang, SheerBow, KeelDepth, Beam, DeckBeam, ForeLength and,
// for the first variant, TransomBeam, DeckFlareTransom, SheerTransom), its knot lists and fits
// its splines. A file that cannot be opened reports "No Spline File for=<BoatFile>" and returns
// false with `boat` and `tables` unchanged. Throws InOutError for a malformed number or a table
// of the wrong size, FloatError for a degenerate one; both leave `boat` and `tables` unchanged.
bool ReadSplineHull(SplineVariant variant, BoatRecord& boat, SplineTables& tables,
                    const SplineSource& source, Messages& messages);

// Reads the slope table of `source` (position, keel ratio, chine ratio per line) into `tables`
// and fits its two splines over HullKnots. Failures as for ReadSplineHull.
bool ReadSlopeTable(SplineTables& tables, const SplineSource& source, Messages& messages);

}  // namespace vrd
