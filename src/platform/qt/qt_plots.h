// The plots window on QCustomPlot: four stacked plots on one time axis (speed, heave, pitch,
// vertical acceleration), each curve reduced to the minimum and maximum of every pixel column
// from the run's pyramids, and a cursor with the step's values on a layer of its own. Beside
// them the statistics of the range in view and its highest impacts (a click seeks to one), the
// impacts marked on the acceleration plot; a second tab, "Peaks", plots the exceedance of the
// impact peaks on a logarithmic axis beside the Rayleigh distribution of the same RMS.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPLayer;
class QCPTextElement;
class QMouseEvent;
class QTableWidget;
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
  bool RememberedOpen() const override;
  void RememberOpen(bool open) override;
  void SetStats(const RunStats& stats) override;
  // Stores the window's size and place in the user's settings.
  void SaveGeometry() const;

  // The time range in view (s), and setting it (the curves and vertical axes follow).
  double ViewStart() const { return t0_; }
  double ViewEnd() const { return t1_; }
  void SetView(double t0, double t1);
  // The whole run in view.
  void ShowWholeRun();
  // Reduces the curves for the range in view and draws everything again.
  void Redraw();
  QCustomPlot* Plot() const { return plot_; }
  // The text beside the cursor in plot `i` (0 speed .. 3 acceleration), and the cursor's own.
  std::string CursorText(int i) const;
  std::string CursorTimeText() const;
  // Saves the plots at the size shown: the format follows the extension (.png, .svg, .pdf).
  bool SaveAs(const QString& path);
  // The statistics panel (figure, value, unit; a row per group heading), the list of the
  // highest impacts (time, g), the tabs ("Plots", "Peaks") and the peaks' plot.
  QTableWidget* StatsPanel() const { return statsTable_; }
  QTableWidget* ImpactList() const { return impactTable_; }
  QTabWidget* Tabs() const { return tabs_; }
  QCustomPlot* PeaksPlot() const { return peaks_; }
  // The impacts marked on the acceleration plot: all, and the highest tenth.
  QCPGraph* ImpactMarks() const { return impactMarks_; }
  QCPGraph* HighestTenthMarks() const { return tenthMarks_; }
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
  void ShowContextMenu(const QPoint& at);
  // The time at a pixel column of the plots.
  double TimeAt(double x) const;
  void PlaceCursor();
  // The first place: clear of the main and the video window (PlacePlots), and whether the
  // window overlaps either; frames of windows not decorated yet are estimated.
  void PlaceClear();
  bool Overlaps() const;
  QRect FrameOf(const QWidget* w) const;
  void FillStatsPanel();
  void FillImpactList();
  void MarkImpacts();
  void PlotPeaks();

  struct Lane {
    QCPAxisRect* rect = nullptr;
    QCPGraph* graph = nullptr;
    QCPItemStraightLine* cursor = nullptr;
    QCPItemText* value = nullptr;
  };

  QTabWidget* tabs_ = nullptr;
  QCustomPlot* plot_ = nullptr;
  QCustomPlot* peaks_ = nullptr;
  QTableWidget* statsTable_ = nullptr;
  QTableWidget* impactTable_ = nullptr;
  QCPGraph* impactMarks_ = nullptr;
  QCPGraph* tenthMarks_ = nullptr;
  QTimer* viewSettled_ = nullptr;
  RunStats stats_;
  std::vector<Impact> listed_;
  QCPTextElement* title_ = nullptr;
  QCPLayer* cursorLayer_ = nullptr;
  QCPItemText* timeText_ = nullptr;
  std::array<Lane, kPlotCurves> lanes_;
  QWidget* video_ = nullptr;
  bool placed_ = false;

  PlotRun run_;
  std::int64_t cursorJT_ = -1;
  double t0_ = 0;  // s, view
  double t1_ = 1;  // s
  ReducedCurve reduced_;

  enum class Drag { None, Seek, Pan } drag_ = Drag::None;
  QPoint pressAt_;
  double pressT0_ = 0;
  double pressT1_ = 0;
  bool rightPress_ = false;
};

}  // namespace vrd::platform
