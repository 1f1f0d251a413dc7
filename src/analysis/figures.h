// The seakeeping figures, listed once: for every figure its group and key (as the JSON names
// them), its label and unit (as the tables show them), its decimals, how its difference to a base
// run is read, where it is read from in the statistics, and which outputs show it. The tables, the
// JSON and CSV of vrdtool, the series rows and their cache, the comparison, the viewer's panels,
// the case book and the Python package iterate this table: adding a figure is adding a row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/run_spectra.h"
#include "analysis/stats.h"

namespace vrd {

// What the figures are read from: the statistics of a range and its spectral figures (empty
// where the output has none).
struct RunFigures {
  RunStats Stats;
  SpectralStats Spectral;
};

// What a figure is read from, without a copy: the statistics and the spectral figures of a range.
struct FigureSource {
  const RunStats& Stats;
  const SpectralStats& Spectral;
  FigureSource(const RunStats& stats, const SpectralStats& spectral)
      : Stats(stats), Spectral(spectral) {}
  FigureSource(const RunFigures& f)  // NOLINT(google-explicit-constructor): a view of it
      : Stats(f.Stats), Spectral(f.Spectral) {}
};

// No spectral figures (the statistics alone).
inline const SpectralStats kNoSpectral{};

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

// The outputs a figure appears in (a bit each).
enum FigureOutput : unsigned {
  kStatsOutput = 1u << 0,    // vrdtool stats (table, JSON, CSV), the panel, the case book
  kSeriesOutput = 1u << 1,   // the series rows: vrdtool series, the runs window, their cache
  kCompareOutput = 1u << 2,  // vrdtool compare and the panel of runs compared, with differences
};

// One figure of the table.
struct FigureInfo {
  std::string_view Group;       // its JSON group, dotted where nested: "impacts", "spectral.heave"
  std::string_view Key;         // its JSON key in the group: "a1_10_g"
  std::string_view GroupLabel;  // the tables' group heading: "Impacts", "Spectral heave"
  std::string_view Label;       // the tables' label: "A1/10"
  std::string_view Unit;        // "g", "ft", "s", "1/min", "cycles"
  int Decimals = 3;             // digits after the point in the tables
  FigureNature Nature = FigureNature::Positive;
  bool Count = false;     // a whole number (an integer in JSON, its difference too)
  bool Optional = false;  // empty where the range does not give it (not for want of steps)
  unsigned Outputs = 0;   // FigureOutput bits
  // The figure of `f`, empty when it has none (a series' figures without steps, say).
  std::optional<double> (*Get)(FigureSource f) = nullptr;
  // Sets the figure of `f` (empty: none), so that Get reads back exactly what was set; the
  // inverse of Get for the cache of the series rows.
  void (*Set)(RunFigures& f, std::optional<double> v) = nullptr;

  bool In(FigureOutput output) const { return (Outputs & output) != 0; }
  // The dotted path of the figure in the JSON of `vrdtool stats`: "impacts.a1_10_g".
  std::string Path() const;
  // Its CSV column: the path with "_" for the dots ("spectral_heave_tz_s").
  std::string Column() const;
};

// Every figure, in the order of the tables and the JSON.
std::span<const FigureInfo> Figures();

// The figure of a dotted path ("impacts.a1_10_g"); none for a path that is no figure (a group
// such as "speed_kt", an unknown name).
const FigureInfo* FigureAt(std::string_view path);

// A figure's value as the tables show it: its decimals (a count as a whole number), "-" when
// empty; never "-0.000".
std::string FigureText(const FigureInfo& f, const std::optional<double>& v);

// Every figure of `r` finite or empty: a figure that overflowed (a duration between times of
// 1e308, a dose over a VDV of 1e-80) is dropped rather than shown as infinity; -0 becomes 0.
void KeepFiguresFinite(RunStats& r);

// d = x - x_base; empty when either figure is empty.
std::optional<double> Difference(const std::optional<double>& x, const std::optional<double>& base);

// p = 100 (x - x_base) / |x_base|, per cent; empty when either figure is empty or x_base is 0
// (no per cent of nothing). Never infinite: a quotient that overflows is empty too.
std::optional<double> DifferencePercent(const std::optional<double>& x,
                                        const std::optional<double>& base);

// A figure of one run against the same figure of the base run.
struct FigureDifference {
  std::optional<double> Difference;  // x - x_base, in the figure's unit
  std::optional<double> Percent;     // 100 (x - x_base) / |x_base|
};

// The difference of figure `f` of `run` to the base's (both empty for an Instant figure).
FigureDifference DifferenceOf(const FigureInfo& f, const RunFigures& run, const RunFigures& base);

// A difference as a table shows it beside the run's figure, as the figure's nature asks:
// "+0.125 ft" (Signed; the figure's decimals), "-12.5 %" (Positive; one decimal), "" (Instant),
// "-" when the difference is empty. Never "-0.000" or "+0.0 %" with a sign: a difference that
// rounds to zero is shown as "0.000 ft" or "0.0 %".
std::string DifferenceText(const FigureInfo& f, const FigureDifference& d);

// One line of a table of figures: a figure (or a line of the range it covers) of one run or of
// runs side by side, as text.
struct FigureLine {
  std::string Group;                // the heading it stands under ("Impacts")
  std::string Label;                // "A1/10"
  std::string Unit;                 // "g"
  std::vector<std::string> Values;  // each run's figure as text ("1.234", "-")
  // Beside each run's figure, its difference to the base's ("+5.3 %"): empty for the base, for
  // an Instant figure and for a run alone.
  std::vector<std::string> Differences;
};

// Whether a table of figures holds the spectral figures (those of its output that are spectral).
enum class SpectralLines { Without, With, Only };

// What a table of figures holds.
struct FigureTableOptions {
  FigureOutput Output = kStatsOutput;  // which figures
  bool Range = false;                  // first the "Run" group: From, To, Duration (s) and Steps
  SpectralLines Spectral = SpectralLines::With;
};

// The lines of a table of figures of `runs` (one run, or runs side by side with the differences
// of each to runs[base]).
std::vector<FigureLine> FigureLines(std::span<const RunFigures* const> runs, std::size_t base,
                                    const FigureTableOptions& options);
// The same for one run.
std::vector<FigureLine> FigureLines(const RunFigures& run, const FigureTableOptions& options);

}  // namespace vrd
