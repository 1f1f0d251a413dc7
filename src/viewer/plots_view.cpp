// What the plots window shows; see plots_view.h.
#include "viewer/plots_view.h"

#include <algorithm>

#include "analysis/figures.h"
#include "core/numbers.h"

namespace vrd {

namespace {

constexpr const char* kComputing = "computing\u2026";

TableRow Heading(const std::string& text) {
  return TableRow{TableRow::Kind::Heading, {text}};
}

TableRow Note(const std::string& text) {
  return TableRow{TableRow::Kind::Note, {text}};
}

// A run alone: label, value and unit.
DisplayTable AlonePanel(const PanelFigures& f) {
  DisplayTable t;
  t.Columns = {{"Figure", false}, {"Value", true}, {"Unit", false}};
  if (f.Stats.empty()) {
    t.Rows.push_back(Note(kComputing));
    return t;
  }
  // The statistics, then the spectral figures of the same range (or a line saying they come).
  std::vector<FigureLine> lines =
      FigureLines(RunFigures{f.Stats.front(), f.Spectral},
                  FigureTableOptions{.Output = kStatsOutput,
                                     .Range = true,
                                     .Spectral = f.SpectraComputing ? SpectralLines::Without
                                                                    : SpectralLines::With});
  if (f.SpectraComputing) {
    lines.push_back({"Spectral", kComputing, "", {""}, {""}});
  }
  std::string group;
  for (const FigureLine& line : lines) {
    if (line.Group != group) {
      group = line.Group;
      t.Rows.push_back(Heading(group));
    }
    t.Rows.push_back(TableRow{TableRow::Kind::Cells, {line.Label, line.Values.front(), line.Unit}});
  }
  // Why figures are empty (a long gap in the steps, times that do not rise, too few samples for
  // a spectrum), each on a row.
  for (const std::string& note : f.Stats.front().Notes) {
    t.Rows.push_back(Note(note));
  }
  if (!f.SpectraComputing && !f.SpectralNote.empty()) {
    t.Rows.push_back(Note(f.SpectralNote));
  }
  return t;
}

// Runs compared: the figure, its unit, then each run's figure followed, for every run but the
// base, by its difference to the base's.
DisplayTable ComparedPanel(const PanelFigures& f) {
  const std::size_t n = f.Names.size();
  DisplayTable t;
  t.Header = true;
  t.Columns = {{"Figure", false}, {"Unit", false}};
  std::vector<std::size_t> valueColumn(n);
  for (std::size_t j = 0; j < n; ++j) {
    valueColumn[j] = t.Columns.size();
    t.Columns.push_back({j == f.Base ? f.Names[j] + " (base)" : f.Names[j], true});
    if (j != f.Base) {
      t.Columns.push_back({"\u0394 " + f.Names[j], true});
    }
  }
  if (f.Stats.size() != n) {
    t.Rows.push_back(Note(kComputing));
    return t;
  }
  std::vector<RunFigures> runs;
  runs.reserve(n);
  for (const RunStats& s : f.Stats) {
    runs.push_back(RunFigures{s, {}});
  }
  std::vector<const RunFigures*> pointers;
  for (const RunFigures& r : runs) {
    pointers.push_back(&r);
  }
  const auto cells = [&](const FigureLine& line) {
    std::vector<std::string> c(t.Columns.size());
    c[0] = line.Label;
    c[1] = line.Unit;
    return c;
  };
  std::string group;
  for (const FigureLine& line :
       FigureLines(pointers, f.Base, FigureTableOptions{.Output = kCompareOutput})) {
    if (line.Group != group) {
      group = line.Group;
      t.Rows.push_back(Heading(group));
    }
    std::vector<std::string> c = cells(line);
    for (std::size_t j = 0; j < n; ++j) {
      c[valueColumn[j]] = line.Values[j];
      if (j != f.Base) {
        // Signed figures in their unit, positive ones in per cent of the base's.
        c[valueColumn[j] + 1] = line.Differences[j];
      }
    }
    t.Rows.push_back(TableRow{TableRow::Kind::Cells, std::move(c)});
  }
  // The spectral figures are the base's (the Spectra tab's): under its column only.
  t.Rows.push_back(Heading("Spectral, of " + f.Names[f.Base] + " (base)"));
  if (f.SpectraComputing) {
    std::vector<std::string> c(t.Columns.size());
    c[0] = kComputing;
    t.Rows.push_back(TableRow{TableRow::Kind::Cells, std::move(c)});
  } else {
    for (const FigureLine& line : FigureLines(
             RunFigures{{}, f.Spectral}, FigureTableOptions{.Spectral = SpectralLines::Only})) {
      std::vector<std::string> c = cells(line);
      c[valueColumn[f.Base]] = line.Values.front();
      t.Rows.push_back(TableRow{TableRow::Kind::Cells, std::move(c)});
    }
  }
  // Why figures are empty, each run's under its name.
  for (std::size_t j = 0; j < n; ++j) {
    for (const std::string& note : f.Stats[j].Notes) {
      t.Rows.push_back(Note(f.Names[j] + ": " + note));
    }
  }
  return t;
}

}  // namespace

DisplayTable StatsPanel(const PanelFigures& figures) {
  return figures.Names.size() > 1 ? ComparedPanel(figures) : AlonePanel(figures);
}

platform::ImpactsView ImpactsViewOf(std::vector<Impact> highest, const std::string& base) {
  platform::ImpactsView v;
  v.ListTitle = base.empty() ? "Highest impacts (click to go there)"
                             : "Highest impacts of " + base + " (click to go there)";
  v.List.Columns = {{"Time (s)", true}, {"Peak (g)", true}};
  v.List.Header = true;
  for (std::size_t i = 0; i < highest.size() && i < kListedImpacts; ++i) {
    v.List.Rows.push_back(
        TableRow{TableRow::Kind::Cells,
                 {FormatFixed(highest[i].T, 0, 3), FormatFixed(highest[i].PeakG, 0, 3)}});
    v.Steps.push_back(highest[i].Step);
  }
  // The curves of runs compared carry no marks: they would not say whose impact each is.
  v.Marks = base.empty();
  const std::size_t n = highest.size();
  const std::string whose = base.empty() ? std::string() : " of " + base + " (base)";
  v.PeaksTitle = n == 0 ? "No impact peaks" + whose + " in the range shown"
                        : GroupThousands(n) + (n == 1 ? " impact peak" : " impact peaks") + whose +
                              " in the range shown: exceedance beside the Rayleigh distribution";
  v.Highest = std::move(highest);
  return v;
}

platform::SpectraView SpectraComputingView() {
  return platform::SpectraView{
      "Spectra", std::nullopt, {"Computing the spectra of the range in view\u2026"}};
}

platform::SpectraView SpectraViewOf(const std::string& name, double t0, double t1,
                                    const RangeSpectra& range,
                                    const std::vector<std::string>& notes) {
  platform::SpectraView v;
  v.Title = name.empty() ? std::string("Spectra")
                         : name + ": spectra of " + FormatFixed(t0, 0, 3) + " to " +
                               FormatFixed(t1, 0, 3) + " s";
  if (range.Spectra) {
    v.Spectra = range.Spectra;
    if (range.Resampled) {
      v.Lines.push_back("The " + GroupThousands(static_cast<std::uint64_t>(range.Steps)) +
                        " uneven steps were resampled at their median interval.");
    }
    v.Lines.insert(v.Lines.end(), notes.begin(), notes.end());
    return v;
  }
  std::string why;
  for (const std::string& note : notes) {
    why += (why.empty() ? "" : "; ") + note;
  }
  v.Lines.push_back("No spectrum: " + (why.empty() ? std::string("none to be had") : why) + ".");
  return v;
}

platform::SpectraView NoSpectraView(const std::string& why) {
  return SpectraViewOf({}, 0, 0, RangeSpectra{}, {why});
}

}  // namespace vrd
