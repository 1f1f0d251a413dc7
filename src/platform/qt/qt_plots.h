// The plots window on Qt 6 Widgets, around the run's plot figure (export/qt/plot_figure.h): the
// lanes of speed, heave, pitch and vertical acceleration with the cursor at the current step, and
// beside them the statistics of the range in view and its highest impacts (a click seeks to
// one); a second tab, "Peaks", with the exceedance of the impact peaks (a click on one goes to
// its step); a third, "Spectra", with the densities and the response to the wave of the range in
// view (their spectral figures join the statistics). The mouse seeks (click, drag), pans (right
// or Shift drag, the sideways wheel or Shift+wheel) and zooms (wheel; a double click shows the
// whole run); over the spectra it reads them at a frequency; a tool bar zooms, shows the whole
// run, exports the range and saves; during playback the view pages on with the cursor. The
// tables copy (Ctrl+C) and save as CSV. Its size, place and whether it was open are remembered.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/stats.h"
#include "core/table.h"
#include "export/qt/plot_figure.h"
#include "export/qt/spectra_figure.h"
#include "platform/platform.h"

class QComboBox;
class QCustomPlot;
class QLabel;
class QCPGraph;
class QCPTextElement;
class QMouseEvent;
class QTableWidget;
class QSplitter;
class QTabWidget;
class QTimer;
class QWheelEvent;

namespace vrd::platform {

// Where the plots window first opens: below the main window, else below or beside the video
// window, where it overlaps neither; else the bottom left corner of the available area.
QPoint PlacePlots(const QRect& mainFrame, const QRect& videoFrame, const QSize& plotsFrame,
                  const QRect& available);

class QtPlotsWindow : public QWidget, public PlotsWindow {
 public:
  // A tool window of `mainWindow`; `videoWindow` is kept clear of when it is first placed.
  explicit QtPlotsWindow(QWidget* mainWindow = nullptr, QWidget* videoWindow = nullptr);
  void Show() override;
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }
  void SetRun(const PlotRun& run) override;
  void SetCursor(std::int64_t jt) override;
  void SetPlaying(bool playing) override { playing_ = playing; }
  bool RememberedOpen() const override;
  void RememberOpen(bool open) override;
  void SetBase(std::size_t index) override;
  void SetStatsPanel(const DisplayTable& panel) override;
  void SetImpacts(const ImpactsView& impacts) override;
  void SetSpectra(const SpectraView& spectra) override;
  // Stores the window's size and place in the user's settings.
  void SaveGeometry() const;

  // The time range in view (s), and setting it (the curves and vertical axes follow; the
  // statistics once the view has settled).
  double ViewStart() const { return figure_->ViewStart(); }
  double ViewEnd() const { return figure_->ViewEnd(); }
  void SetView(double t0, double t1);
  // The whole run in view.
  void ShowWholeRun();
  // Reduces the curves for the range in view and draws everything again.
  void Redraw() { figure_->Redraw(); }
  QCustomPlot* Plot() const { return plot_; }
  const PlotFigure& Figure() const { return *figure_; }
  // The text beside the cursor in plot `i` (0 speed .. 3 acceleration), and the cursor's own.
  std::string CursorText(int i) const { return figure_->CursorText(i); }
  std::string CursorTimeText() const { return figure_->CursorTimeText(); }
  // Saves the plots at `size` pixels (the size shown when empty) without the cursor: the format
  // follows the extension (.png, .svg, .pdf).
  bool SaveAs(const QString& path, QSize size = {});
  // The name offered for saving what `what` names ("plots", "peaks", "statistics"): the run's
  // name, a dash and it, with the extension.
  QString DefaultFileName(const QString& what, const QString& suffix) const;
  // The view zoomed about its middle by `factor` (< 1 closer), or panned by `pages` of its width.
  void ZoomView(double factor);
  void PanView(double pages);
  // The statistics panel and the impacts list as they were given.
  const DisplayTable& Panel() const { return panel_; }
  const ImpactsView& Impacts() const { return impacts_; }
  // Saves the spectra as SaveAs saves the plots.
  bool SaveSpectraAs(const QString& path);
  // The statistics panel (figure, value, unit; a row per group heading), the list of the
  // highest impacts (time, g), the tabs ("Plots", "Peaks", "Spectra"), the peaks' plot and the
  // spectra's.
  QTableWidget* StatsPanel() const { return statsTable_; }
  // With runs compared: the choice of the base, above the statistics.
  QComboBox* BaseChoice() const { return baseChoice_; }
  QTableWidget* ImpactList() const { return impactTable_; }
  QTabWidget* Tabs() const { return tabs_; }
  QCustomPlot* PeaksPlot() const { return peaks_; }
  QCustomPlot* SpectraPlot() const { return spectraPlot_; }
  const SpectraFigure& Spectra() const { return *spectra_; }
  // The spectra read at the pixel column `x` of their lane `i` (0..2 densities, 3..5 responses),
  // as a mouse move there reads them.
  void PointSpectraAt(int i, double x);
  // The impacts marked on the acceleration plot: all, and the highest tenth.
  QCPGraph* ImpactMarks() const { return figure_->ImpactMarks(); }
  QCPGraph* HighestTenthMarks() const { return figure_->HighestTenthMarks(); }
  // Tells onViewChanged of the range in view now, without waiting for the view to settle.
  void FlushView();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Press(QMouseEvent* event);
  void Move(QMouseEvent* event);
  void Release(QMouseEvent* event);
  void Wheel(QWheelEvent* event);
  // The menu that saves `plot` (the plots, the peaks or the spectra) as PNG, SVG or PDF, offering
  // the run's name and `name` with the format's extension.
  void ShowContextMenu(const QPoint& at, QCustomPlot& plot, const QString& name);
  // Asks for a size and a file name and saves `plot` there.
  void SaveWithDialog(QCustomPlot* plot, const QString& what);
  // Asks for a file name and saves `table` as CSV.
  void SaveTableCsv(const DisplayTable& table, const QString& what);
  void ClickPeaks(QMouseEvent* event);
  // The first place: clear of the main and the video window (PlacePlots), and whether the
  // window overlaps either; frames of windows not decorated yet are estimated.
  void PlaceClear();
  bool Overlaps() const;
  QRect FrameOf(const QWidget* w) const;
  // Draws on the Spectra tab now when it is the tab shown, else when it is next chosen: the
  // curves of a long range cost their drawing only when someone looks at them.
  void DrawSpectra(std::function<void()> draw);
  // The width the statistics panel needs: all of a run alone's columns; for runs compared about
  // the base and one other run, the rest a sideways scroll away.
  void FitPanel();

  QTabWidget* tabs_ = nullptr;
  QSplitter* split_ = nullptr;  // the plots beside the statistics
  // What the Spectra tab is to draw when it is next chosen (empty when it shows what it should).
  std::function<void()> spectraToDraw_;
  QCustomPlot* plot_ = nullptr;
  QCustomPlot* peaks_ = nullptr;
  QCustomPlot* spectraPlot_ = nullptr;
  std::unique_ptr<PlotFigure> figure_;      // drawn on plot_
  std::unique_ptr<SpectraFigure> spectra_;  // drawn on spectraPlot_
  QTableWidget* statsTable_ = nullptr;
  QLabel* statsTitle_ = nullptr;
  QWidget* baseRow_ = nullptr;  // "Base:" and its choice, shown while runs are compared
  QComboBox* baseChoice_ = nullptr;
  QLabel* impactsTitle_ = nullptr;
  bool comparing_ = false;  // runs are compared (SetRun with PlotRun::Compared)
  QTableWidget* impactTable_ = nullptr;
  QTimer* viewSettled_ = nullptr;
  QCPTextElement* peaksTitle_ = nullptr;
  std::string runName_;      // the run's name, which files saved from its plots are named after
  DisplayTable panel_;       // the statistics panel as given
  ImpactsView impacts_;      // the impacts as given
  QWidget* main_ = nullptr;  // the main window it is placed clear of
  QWidget* video_ = nullptr;
  bool placed_ = false;
  bool playing_ = false;  // the playback runs: the view pages with the cursor

  enum class Drag { None, Seek, Pan } drag_ = Drag::None;
  QPoint pressAt_;
  double pressT0_ = 0;
  double pressT1_ = 0;
  bool rightPress_ = false;
};

}  // namespace vrd::platform
