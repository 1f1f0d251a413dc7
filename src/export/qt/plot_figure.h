// The plots of a run drawn on a QCustomPlot, with no window around them: four stacked lanes on
// one time axis (speed, heave, pitch, vertical acceleration), each curve reduced to the minimum
// and maximum of every pixel column from the run's pyramids, a cursor with the step's values on
// a layer of its own and the impacts marked on the acceleration, thinned to the zoom; and the
// "Peaks" plot, the exceedance of the impact peaks on a logarithmic axis beside the Rayleigh
// distribution of the same RMS. The plots window shows them; the case book prints them.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/minmax_pyramid.h"
#include "analysis/run_plots.h"
#include "analysis/stats.h"

class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPLayer;
class QCPLegend;
class QCPTextElement;

namespace vrd {

// The narrowest time range shown, s: far below any time step of a run, far above the resolution
// of a double near the end of a long run.
inline constexpr double kNarrowestSpan = 1e-6;

// Whether `run` has anything to draw: curves (of the run, or of runs compared), and at least one
// step.
inline bool HasSteps(const PlotRun& run) {
  return (run.Curves != nullptr || !run.Compared.empty()) && !run.Times.empty();
}

// The colours of runs compared, in the order compared: the Okabe-Ito palette, whose eight hues
// stay told apart under every common kind of colour blindness (blue, vermillion, bluish green,
// reddish purple, orange, sky blue, black, yellow).
inline constexpr std::array<unsigned, 8> kRunColours{0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                                                     0xE69F00, 0x56B4E9, 0x000000, 0xF0E442};
// The colour of run `i` of those compared (0xRRGGBB), the palette repeated beyond eight.
inline unsigned RunColour(std::size_t i) {
  return kRunColours[i % kRunColours.size()];
}

// The view t0..t1 (s) kept inside a run's times first..last: a range that reaches beyond an end
// is moved back inside with its width; one wider than the run is the whole run.
std::pair<double, double> ClampView(double t0, double t1, double first, double last);

// The start (s) of the page of width t1 - t0 that holds time t, the pages laid end to end from
// t0 as an oscilloscope's sweeps: t0 + floor((t - t0) / (t1 - t0)) (t1 - t0). t0 itself when t
// lies in [t0, t1).
double PageStart(double t, double t0, double t1);

// The impacts to mark on a view t0..t1 that is `width` pixels wide, as indices into
// `highestFirst` (the impacts from the highest down): from the highest down, each impact in view
// whose pixel column lies at least `spacing` pixels from that of every impact kept before it.
// At most one mark in any `spacing` pixels, and no mark is left out for a lower one.
std::vector<std::size_t> ThinnedMarks(std::span<const Impact> highestFirst, double t0, double t1,
                                      int width, int spacing);

// The margin (in the lane's unit) above the highest and below the lowest value lo..hi of a lane
// `height` pixels high: 6 % of the range, and at least `room` pixels, so that a mark drawn at
// an extreme is not cut at the lane's edge.
double LaneMargin(double lo, double hi, int height, int room);

// The lanes of a run on a QCustomPlot that the figure lays out and draws on, but does not own
// (the plot must outlive the figure). A new figure shows no run.
class PlotFigure {
 public:
  explicit PlotFigure(QCustomPlot& plot);
  PlotFigure(const PlotFigure&) = delete;
  PlotFigure& operator=(const PlotFigure&) = delete;

  // The run to draw, with the whole run in view and no cursor; or no run (not HasSteps): the
  // title says so, the lanes are empty, span 0..1 s and show no figures on their axes (none of
  // the run before). The figure keeps `run.Times` and `*run.Curves` until the next SetRun, so
  // they must live until then. Returns whether the run's view was set (ShowWholeRun); false for
  // no run.
  // Runs compared (run.Compared) are overlaid: a curve per run in each lane, in the run's colour
  // (RunColour), with a legend of their names below the title.
  bool SetRun(const PlotRun& run);
  bool HasRun() const { return HasSteps(run_); }
  const PlotRun& Run() const { return run_; }
  bool Comparing() const { return !run_.Compared.empty(); }
  // With runs compared: the legend's entry of each run is its name, the base's marked "(base)".
  void SetBase(std::size_t base);

  // The time range in view (s). SetView draws the curves for t0..t1, widened about its middle
  // to kNarrowestSpan and kept inside the run (ClampView); a range that is not finite is
  // ignored (returns false), and so is one that leaves the view as it was.
  double ViewStart() const { return t0_; }
  double ViewEnd() const { return t1_; }
  bool SetView(double t0, double t1);
  // The first and last time a view can show: the run's first and last step (a second from the
  // first for a run of one step); 0..1 s without a run.
  std::pair<double, double> Extent() const;
  // The whole run in view: from its first step to its last (a second for a run of one step).
  // False, and nothing changes, without a run.
  bool ShowWholeRun();
  // Reduces the curves to as many points as the lanes are wide in pixels for the range in view,
  // fits each lane's vertical axis to what it shows and draws everything again at once. The
  // columns follow the lanes' width of the last layout: a plot given a new size needs a second
  // Redraw once the first has laid it out at that size.
  void Redraw();

  // Moves the cursor to step `jt` of the run (none when outside it) with the curves' values
  // there; only the cursor's layer is drawn again, never the curves.
  void SetCursor(std::int64_t jt);
  std::int64_t Cursor() const { return cursorJT_; }
  // The text beside the cursor in lane `i` (0 speed .. 3 acceleration), in the strip above the
  // lane, and the cursor's own time and step, at the right of the title; empty while no cursor
  // is shown. Neither covers a curve or a mark. With runs compared, the strip holds each run's
  // value in the run's colour, from the lane's left (CursorValues), and CursorText joins them.
  std::string CursorText(int i) const;
  std::vector<std::string> CursorValues(int i) const;
  std::string CursorTimeText() const;
  QCPItemText* CursorLabel(int i) const;
  QCPItemText* CursorTimeLabel() const { return timeText_; }

  // Marks the impacts' peaks on the acceleration lane, the highest tenth (the impacts A1/10
  // averages) in a mark of their own; the marks of a view are thinned to one in any
  // kMarkSpacingPx pixels, the highest kept (ThinnedMarks). Drawn at the next replot.
  void MarkImpacts(const ImpactStats& impacts);
  // The same from the impacts already sorted the highest first (HighestImpacts of them all), for
  // a caller that has them sorted for other uses too: a long run's hundred thousand impacts are
  // then sorted once.
  void MarkHighestFirst(std::vector<Impact> highestFirst);
  QCPGraph* ImpactMarks() const { return impactMarks_; }
  QCPGraph* HighestTenthMarks() const { return tenthMarks_; }
  // The marks' least distance apart, and the room they need above and below a curve, pixels.
  static constexpr int kMarkSpacingPx = 6;
  static constexpr int kMarkRoomPx = 7;

  // Saves the figure as the extension of `path` asks (SavePlot) at `size` pixels (the page of a
  // PDF or SVG drawing), with the curves reduced for that size, without the cursor and its
  // values; the figure on screen is then as it was. False when it cannot be written.
  bool Save(const QString& path, QSize size, const QString& title);

  // The plot the figure draws on.
  QCustomPlot* Plot() const { return &plot_; }
  // The axis rect of lane `i` (0 speed .. 3 acceleration), where its curve is drawn.
  QCPAxisRect* LaneRect(int i) const;
  // The curve of run `line` in lane `i` (line 0 for a run alone), and the legend of runs compared
  // (null for a run alone).
  QCPGraph* Curve(int i, std::size_t line = 0) const;
  QCPLegend* Legend() const { return legend_; }
  // The time (s) at a pixel column of the lanes.
  double TimeAt(double x) const;

 private:
  void PlaceCursor();
  // Reduces the curves for the view at the present layout, `ratio` device pixels per logical
  // one, fits the lanes' vertical axes and thins the impact marks; draws nothing.
  void Reduce(double ratio);
  // Lays the figure out on `viewport` (pixels).
  void LayOutAt(const QRect& viewport);
  void ThinMarks();
  // A curve in each lane for each run of `lines`, in its colour; the legend of runs compared.
  void MakeCurves(std::size_t lines, bool compared);
  void PlaceComparedValues(std::size_t j);

  struct Lane {
    QCPAxisRect* rect = nullptr;
    std::vector<QCPGraph*> graphs;  // a curve per run
    QCPItemStraightLine* cursor = nullptr;
    QCPItemText* value = nullptr;
    std::vector<QCPItemText*> values;  // runs compared: each one's value at the cursor
  };

  QCustomPlot& plot_;
  QCPTextElement* title_ = nullptr;
  QCPLayer* cursorLayer_ = nullptr;
  QCPItemText* timeText_ = nullptr;
  QCPGraph* impactMarks_ = nullptr;
  QCPGraph* tenthMarks_ = nullptr;
  std::array<Lane, kPlotCurves> lanes_;

  PlotRun run_;
  std::vector<PlotLine> lines_;  // what each lane draws: the run, or each run compared
  QCPLegend* legend_ = nullptr;  // runs compared: their names, below the title
  std::size_t base_ = 0;         // the base among runs compared
  std::vector<Impact> impacts_;  // every impact marked, the highest first
  std::size_t tenth_ = 0;        // the first tenth_ of impacts_ are the highest tenth
  std::int64_t cursorJT_ = -1;
  double t0_ = 0;  // s, view
  double t1_ = 1;  // s
  ReducedCurve reduced_;
};

// Where in its pixel column a column's extremes are drawn, as a fraction of the column (0 <= a <
// 1), for lanes whose left edge is at logical pixel `left` on a device of `ratio` device pixels
// per logical one. Qt's aliased stroker puts a vertical stroke into a device pixel column by
// rounding at whole and at half device pixels. Column c's stroke stands at device pixel
// x = ratio left + c + a; at the column's centre (a = 1/2, ratio 1) every stroke lies on such a
// tie, and the rounding error of the axis' arithmetic sends two neighbouring strokes into one
// pixel column and leaves a white one beside them inside a solid band. A quarter of a pixel
// from both ties instead: frac(ratio left + a) = 1/4, so a = frac(1/4 - ratio left).
double StrokePlace(int left, double ratio);

// Lays out the "Peaks" plot on `plot`: the measured peaks as marks and the Rayleigh curve, a
// logarithmic probability axis and a legend. Call once, before PlotPeaks.
void LayOutPeaksPlot(QCustomPlot& plot);

// Plots the exceedance of the impact peaks beside the Rayleigh distribution of the same RMS,
// down to a tenth of the probability of the highest peak; replotted at the next event loop turn.
void PlotPeaks(QCustomPlot& plot, const ImpactStats& impacts);
// The same from every impact sorted the highest first (HighestImpacts).
void PlotPeaks(QCustomPlot& plot, std::span<const Impact> highestFirst);

// Draws `plot` again at the next turn of the event loop when it is on screen. A plot that is
// hidden (a tab not shown, a window closed) is drawn when it is next shown instead, so that
// figures filled behind the user's back cost nothing until they are looked at. Saving draws a
// plot of its own accord and needs neither.
void QueueReplot(QCustomPlot& plot);

// Saves `plot` as the extension asks: a PNG picture, or an SVG or PDF drawing whose curves stay
// paths, at `size` pixels (the size shown when empty); `title` names the SVG document. False for
// another extension or when the file cannot be written.
bool SavePlot(QCustomPlot& plot, const QString& path, const QString& title, QSize size = {});

}  // namespace vrd
