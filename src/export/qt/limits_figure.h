// The operating limits of a design series drawn on a QCustomPlot, with no window around them:
// the permitted speed (kt) against the wave height (ft), a line for each sea state and heading
// through the permitted speeds of its conditions, every run a point at its speed (filled when it
// meets every criterion, open when it fails one, a cross when it lacks a figure), and a limit
// that lies above or below the series' runs drawn as an arrow up or down from the speed given.
// The case book prints it; a window can show it and name the run under the mouse.
#pragma once

#include <QPointF>
#include <QString>
#include <cstddef>
#include <optional>

#include "analysis/limits.h"

class QCustomPlot;

namespace vrd {

// Clears `plot` and draws `limits` on it under `title`, a line of the key to the marks under it.
// Flat water, which has no wave height, stands at 0 ft. Runs of several lines at one height are
// set a little apart sideways, so that none hides another.
void PlotLimits(QCustomPlot& plot, const OperatingLimits& limits, const QString& title);

// A run of the limits: its condition and its place in the condition's runs.
struct LimitsRunRef {
  std::size_t Condition = 0;
  std::size_t Run = 0;
};

// The run whose point, as PlotLimits drew `limits` on `plot` (laid out and drawn), lies nearest
// to `pixel` (the plot's widget coordinates) within `radius` pixels; none beyond.
std::optional<LimitsRunRef> LimitsRunAt(const QCustomPlot& plot, const OperatingLimits& limits,
                                        QPointF pixel, double radius = 6);

// What a run's point says when pointed at: its name and speed, then each criterion with its
// figure and unit, and whether it meets it. One line each.
QString LimitsRunTip(const OperatingLimits& limits, const LimitsRunRef& run);

}  // namespace vrd
