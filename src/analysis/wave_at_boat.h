// The wave at the moving boat: the sea surface elevation at the boat's course position at each
// sample of a run, the input series that the motions' response is measured against.
#pragma once

#include <span>
#include <vector>

#include "core/messages.h"
#include "sea/sea.h"

namespace vrd {

// The largest |w_D (t + Td) + k_D X'| that the random sea's fast sine takes; beyond it (a run
// of days, or miles long) a block of samples falls back to the library's sine.
inline constexpr double kFastSineLimit = 1.6e6;  // rad

// eta_i = SeaElevation(sea, t = t[i], xb = xb[i], xs = 0, tilt off) for every sample (ft): the
// elevation at the boat's course position xb (Values[6] of a step, ft) at run time t (s).
// Spread over the machine's cores in contiguous chunks. A random sea's sum of sines is
// evaluated with a vectorised sine of its own, exact to an ulp or two, on arguments formed as
// SeaElevation forms them: the wave differs from SeaElevation's by rounding alone (2e-15 ft in
// a 4 ft sea of 40 components), and not at all from one processor to another. The other seas
// call SeaElevation. What the sea reports (the trochoid solver's "no converge") reaches
// `messages` chunk by chunk in sample order: the first Messages::kBoxesPerKind of each chunk as
// occurrences, the rest of it as a count, so a command shows the boxes and totals it would
// have shown for one pass over the samples. Throws std::invalid_argument when t and xb differ
// in length, FloatError as SeaElevation does (a non-finite elevation).
std::vector<double> WaveAtBoat(const SeaModel& sea, std::span<const double> t,
                               std::span<const double> xb, Messages& messages);

}  // namespace vrd
