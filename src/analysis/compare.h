// Runs side by side: every figure of the statistics with its name, unit and nature, and each
// run's difference to a base run, in the figure's own unit or in per cent of the base's figure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/stats.h"

namespace vrd {

// How a figure's difference to the base's is best read.
enum class FigureNature {
  // A mean, minimum or maximum of heave, pitch or vertical acceleration: it can be zero or change
  // sign between runs, so a per cent of it can mean nothing; read in the figure's own unit.
  Signed,
  // Positive by nature (spreads, amplitudes, periods, counts, impacts, exposure, speed): read in
  // per cent of the base's figure.
  Positive,
  // The time at which a minimum or maximum occurs: not compared.
  Instant,
};

// The nature of the figure `key` of the group `group`, both named as the statistics' JSON names
// them ("heave_ft", "mean"). Instant for "t_min" and "t_max" in any group; Signed for "mean",
// "min" and "max" of "heave_ft", "pitch_deg" and "accel_g"; Positive for every other figure
// (figures added later are positive unless they are listed here).
FigureNature NatureOf(std::string_view group, std::string_view key);

// d = x - x_base; empty when either figure is empty.
std::optional<double> Difference(const std::optional<double>& x, const std::optional<double>& base);

// p = 100 (x - x_base) / |x_base|, per cent; empty when either figure is empty or x_base is 0
// (no per cent of nothing). Never infinite: a quotient that overflows is empty too.
std::optional<double> DifferencePercent(const std::optional<double>& x,
                                        const std::optional<double>& base);

// One figure of a run's statistics, named as the JSON and as the table name it.
struct StatsFigure {
  std::string Group;            // JSON group ("heave_cycles")
  std::string Key;              // JSON key ("significant_double_amplitude")
  std::string GroupLabel;       // as the statistics table shows the group ("Heave cycles")
  std::string Label;            // as the table shows the figure ("Significant double amplitude")
  std::string Unit;             // "ft", "s", "1/min", "cycles"
  int Decimals = 3;             // digits after the point as the table shows the figure (0: a count)
  std::optional<double> Value;  // in Unit; empty when the figure is
  FigureNature Nature = FigureNature::Positive;
};

// The figures of `s` in the order and with the names of `vrdtool stats --json`: the mean,
// standard deviation, minimum, time of the minimum, maximum and time of the maximum of speed,
// heave, pitch and vertical acceleration (empty without steps), the heave and pitch cycles,
// the impacts and the exposure.
std::vector<StatsFigure> StatsFigures(const RunStats& s);

// A figure of one run against the same figure of the base run.
struct FigureDifference {
  std::optional<double> Difference;  // x - x_base, in the figure's unit
  std::optional<double> Percent;     // 100 (x - x_base) / |x_base|
};

// The differences of `run`'s figures to `base`'s, figure by figure (both lists from
// StatsFigures); Instant figures get empty differences.
std::vector<FigureDifference> FigureDifferences(const std::vector<StatsFigure>& run,
                                                const std::vector<StatsFigure>& base);

// A difference as a table shows it beside the run's figure, as the figure's nature asks:
// "+0.125 ft" (Signed; the figure's decimals), "-12.5 %" (Positive; one decimal), "" (Instant),
// "-" when the difference is empty. Never "-0.000" or "+0.0 %" with a sign: a difference that
// rounds to zero is shown as "0.000 ft" or "0.0 %".
std::string DifferenceText(const StatsFigure& figure, const FigureDifference& d);

}  // namespace vrd
