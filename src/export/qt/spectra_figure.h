// The spectra of a time range drawn on a QCustomPlot, with no window around them: for heave,
// pitch and vertical acceleration a lane of the motion's density beside the wave's (logarithmic
// axes) and a lane of its response to the wave over the coherence, against the frequency of
// encounter; the estimate's segment, count and spacing in a line under the title; a cursor that
// reads every lane at one frequency. The plots window shows it on its "Spectra" tab.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/spectra.h"

class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPLayer;
class QCPLegend;
class QCPRange;
class QCPTextElement;

namespace vrd {

// The lanes of the figure: a density lane and a response lane for each motion.
inline constexpr int kSpectraMotions = 3;  // heave, pitch, vertical acceleration
inline constexpr int kSpectraLanes = 2 * kSpectraMotions;

// The highest frequency the density lanes show when drawn, Hz: the band of the waves and of the
// motions they drive, a quarter beyond the highest frequency where the density of the wave, the
// heave or the pitch reaches kBandDensityShare of its own largest, at least twice the highest
// of their peaks and 8 df, at most fs/2. The acceleration does not widen it: a slamming boat's
// acceleration keeps a floor of small densities up to fs/2 that would squeeze the band of the
// waves into a corner (zooming out shows it).
double DensityUpperHz(const RunSpectra& s);
inline constexpr double kBandDensityShare = 1e-3;
// A density or response curve marks each of its frequencies while no more than this many are in
// view: the marks show how coarse the estimate is, and would merge into a band beyond.
inline constexpr int kMarkedFrequencies = 128;
// The logarithmic axes span this share of the largest density shown up to it: six decades.
inline constexpr double kShownDensityShare = 1e-6;

// The line that says how the estimate was made: "segment 512 samples x 3, df = 0.195 Hz" (the
// segment length L, the count K and the spacing of the frequencies), then the samples and
// their rate.
std::string EstimateLine(const RunSpectra& s);

// The figure on a QCustomPlot that it lays out and draws on, but does not own (the plot must
// outlive it). A new figure shows no spectrum. The mouse wheel zooms the frequencies of a
// column of lanes and a drag moves them (within 0 .. fs/2), the column's lanes together; a
// double click shows the band they were drawn with again.
class SpectraFigure {
 public:
  explicit SpectraFigure(QCustomPlot& plot);
  SpectraFigure(const SpectraFigure&) = delete;
  SpectraFigure& operator=(const SpectraFigure&) = delete;

  // Draws `s` under `title`: the estimate's line and the note that the frequencies are of
  // encounter (folded in following seas) under it, then `notes` (what the computation
  // reported), one a line. The cursor goes.
  void SetSpectra(const RunSpectra& s, const QString& title,
                  const std::vector<std::string>& notes = {});
  // No spectrum (none to be had, or one on its way): the lanes empty, the line under `title`
  // says `line` (why, or that it is coming). The cursor goes.
  void ShowNone(const QString& title, const QString& line);
  bool HasSpectra() const { return spectra_.has_value(); }
  // Each column's frequencies as they were drawn: the densities 0 .. DensityUpperHz, the
  // responses 0 .. ResponseUpperHz.
  void ShowBand();
  // The title and the lines under it, as drawn.
  QString Title() const;
  QString Caption() const;

  // Moves the cursor to the frequency of the estimate nearest to `hz` (none without a spectrum,
  // or for `hz` outside 0 .. fs/2 or not a number) and shows every lane's values there. Only the
  // cursor's layer is drawn again.
  void SetCursor(double hz);
  // The cursor's frequency and period, "f = 0.391 Hz, period 2.56 s", and the values in lane
  // `i` (0..2 the densities of heave, pitch and acceleration, 3..5 their responses), a line a
  // curve; empty while no cursor is shown.
  std::string CursorFrequencyText() const;
  std::string CursorText(int i) const;

  // The axis rect of lane `i` (as for CursorText), and the frequency (Hz) at a pixel column of
  // it.
  QCPAxisRect* LaneRect(int i) const;
  double FrequencyAt(int i, double x) const;
  QCustomPlot* Plot() const { return &plot_; }

 private:
  void Clear();
  void PlaceCursor();
  // The lanes of `column` (0 densities, 1 responses) follow a zoom or drag of one of them to
  // `range`, held within 0 .. fs/2.
  void FollowRange(int column, const QCPRange& range);

  struct Lane {
    QCPAxisRect* rect = nullptr;
    QCPItemStraightLine* cursor = nullptr;
    QCPItemText* value = nullptr;
    QCPGraph* motion = nullptr;  // density lanes: the motion's density, left axis
    QCPGraph* wave = nullptr;    // and the wave's, right axis
  };

  QCustomPlot& plot_;
  QCPTextElement* title_ = nullptr;
  QCPTextElement* caption_ = nullptr;
  QCPLayer* cursorLayer_ = nullptr;
  QCPItemText* frequencyText_ = nullptr;
  QCPLegend* legend_ = nullptr;
  std::array<Lane, kSpectraLanes> lanes_;
  std::vector<QCPGraph*> responseGraphs_;  // drawn again with every spectrum
  std::array<double, 2> bandHz_{1, 1};     // Hz, each column's upper frequency as drawn
  std::optional<RunSpectra> spectra_;
  std::optional<std::size_t> cursorK_;  // the cursor's frequency index, while shown
};

}  // namespace vrd
