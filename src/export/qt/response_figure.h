// The response of a run's motions to the wave drawn on a QCustomPlot, with no window around it:
// three stacked lanes (heave ft/ft, pitch deg/ft, vertical acceleration g/ft) of the response
// magnitude against the frequency of encounter, each over its coherence, shaded on a right axis
// of 0 to 1. The case book prints it.
#pragma once

#include <QString>

#include "analysis/spectra.h"

class QCustomPlot;
class QCPAxisRect;
class QCPGraph;

namespace vrd {

// The motions whose response to the wave is drawn, in lane order.
enum class ResponseLane { Heave = 0, Pitch = 1, Accel = 2 };

// The two curves of a response lane.
struct ResponseGraphs {
  QCPGraph* Magnitude = nullptr;  // |H| on the lane's left axis
  QCPGraph* Coherence = nullptr;  // on its right axis, 0 to 1, shaded
};

// Lays out the lane of one motion's response on `rect` (an axis rect of `plot`): its magnitude
// axis on the left named with its unit, the coherence axis 0 to 1 on the right, frequencies 0 to
// `upperHz` below, solid light grid lines. With `r` (the motion's response in `s`), draws |H| as a
// line with a mark at every frequency up to `upperHz` (gaps where there is no wave energy to
// answer) over its coherence shaded, and fits the magnitude axis to it; without, the lane stays
// empty (0 to 1).
ResponseGraphs DrawResponseLane(QCustomPlot& plot, QCPAxisRect& rect, const RunSpectra& s,
                                const ResponseOperator* r, ResponseLane lane, double upperHz);

// The highest frequency the figure shows, Hz: a quarter beyond the highest frequency that has a
// response, at least twice the wave's peak, at most fs/2; fs/2 without a response.
double ResponseUpperHz(const RunSpectra& s);

// Clears `plot` and lays out the response of `s` on it under `title`: |H| as a line with a mark
// at every frequency (gaps where there is no wave energy to answer), the coherence shaded behind
// it, the lanes sharing the axis "frequency of encounter (Hz)" from 0 to ResponseUpperHz. A
// spectrum without a response (a flat sea) leaves the lanes empty and says so in the title.
void PlotResponse(QCustomPlot& plot, const RunSpectra& s, const QString& title);

}  // namespace vrd
