// The time history as a table, one row per step: its columns and the steps it holds over a time
// range, every K-th of them. What `vrdtool history` writes as CSV or JSON and what the Python
// package's Run.history returns as a DataFrame, the stored values as they lie in the file or the
// quantities as the plots show them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/run_plots.h"
#include "core/messages.h"
#include "files/history.h"

namespace vrd {

enum class HistoryUnits {
  Raw,      // the stored values, singles, in the file's units
  Display,  // speed_kt, heave_ft, pitch_deg, accel_g as the plots show them (PlotQuantities)
};

struct HistoryTableOptions {
  double From = -std::numeric_limits<double>::infinity();  // s, first time in the table
  double To = std::numeric_limits<double>::infinity();     // s, last time in the table
  std::int64_t Every = 1;  // steps: every K-th step of the range, its first step first; >= 1
  HistoryUnits Units = HistoryUnits::Raw;
};

// The columns of the display units (PlotQuantities' order).
inline constexpr std::array<const char*, kPlotCurves> kDisplayColumns = {"speed_kt", "heave_ft",
                                                                         "pitch_deg", "accel_g"};
// The stored values PlotQuantities reads: up to the speed, value 7.
inline constexpr int kDisplayValuesNeeded = 8;

// The columns after JT and T of a history of values 0..lastValue: the stored values, those whose
// meaning is known named with their units ("heave_ft", "pitch_rad", "value_1"), or the display
// columns. None for the display units of a history of fewer than kDisplayValuesNeeded values.
std::optional<std::vector<std::string>> HistoryValueColumns(int lastValue, HistoryUnits units);

// The rows the table of the open history holds: the steps whose time lies in [From, To], every
// Every-th of them (the steps are those between the first and the last in the range, each
// checked, so that a history whose times do not rise gives the right rows).
std::int64_t HistoryRowCount(const TimeHistory& h, const HistoryTableOptions& o);

// Reads the steps of the table in one pass and calls `row` for each with its index, its time and
// its stored values (Values 0..LastValue; the display units are PlotQuantities of them), in step
// order. The checks and messages of ReadSteps.
void VisitHistoryRows(const TimeHistory& h, const HistoryTableOptions& o, const StepVisitor& row,
                      Messages& messages);

}  // namespace vrd
