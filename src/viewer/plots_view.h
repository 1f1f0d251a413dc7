// What the plots window shows of the range in view, as values: the statistics panel (the figures
// of a run alone, or of runs compared with each one's differences to the base), the list of the
// highest impacts with the Peaks tab's title, and the Spectra tab's texts. Pure functions of the
// figures: the headless tests see exactly what a user sees.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "core/table.h"
#include "platform/platform.h"

namespace vrd {

// The impacts the plots window lists, the highest first.
inline constexpr std::size_t kListedImpacts = 50;

// The figures of the range in view as the panel is given them.
struct PanelFigures {
  std::vector<std::string> Names;  // the runs shown: one alone, or those compared in their order
  std::size_t Base = 0;            // the base among them
  std::vector<RunStats> Stats;     // each run's statistics; empty while they are computed
  bool SpectraComputing = false;   // the base's spectral figures are on their way
  SpectralStats Spectral;          // the base's spectral figures
  std::string SpectralNote;        // why they are empty ("Spectral figures: ...")
};

// The statistics panel: for a run alone a column of labels, values and units under group
// headings, then the spectral figures, then why figures are empty; for runs compared the figure
// and its unit, then a column per run and beside each run but the base its difference to the
// base's ("+5.3 %", "-0.125 ft"), the base's spectral figures under its column, and each run's
// notes under its name. "computing..." while the statistics are on their way.
DisplayTable StatsPanel(const PanelFigures& figures);

// The impacts of a range (its impacts, the highest first) as the window lists, marks and counts
// them: `base` names the run they are of when runs are compared (empty for a run alone).
platform::ImpactsView ImpactsViewOf(std::vector<Impact> highest, const std::string& base);

// The Spectra tab while the spectra of the range in view are computed.
platform::SpectraView SpectraComputingView();
// The Spectra tab for `range` of the run `name` over t0..t1 (s) (no name: no run is shown), with
// `notes`: what the computation reported, or why the range has no spectrum.
platform::SpectraView SpectraViewOf(const std::string& name, double t0, double t1,
                                    const RangeSpectra& range,
                                    const std::vector<std::string>& notes);
// The Spectra tab with no spectrum, and why.
platform::SpectraView NoSpectraView(const std::string& why);

}  // namespace vrd
