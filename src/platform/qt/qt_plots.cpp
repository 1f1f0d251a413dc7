// The plots window on Qt 6 Widgets; see qt_plots.h.
#include "platform/qt/qt_plots.h"
#include "platform/qt/qt_own_window.h"

#include <qcustomplot.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "analysis/figures.h"
#include "analysis/run_spectra.h"
#include "core/numbers.h"

namespace vrd::platform {

namespace {

const char* const kPlotsGeometryKey = "plots/geometry";
const char* const kPlotsOpenKey = "plots/open";

constexpr int kDefaultWidth = 820;
constexpr int kDefaultHeight = 620;
// A wheel notch shows this fraction of the time range around the mouse.
constexpr double kZoomPerNotch = 0.8;
// A right-button press that moves less than this (pixels) is a click: the context menu.
constexpr int kClickSlop = 4;
// The view has settled when it has not changed for this long (ms): the statistics of the
// range are computed once per zoom or pan, not for every wheel notch or drag step.
constexpr int kViewSettleMs = 150;
// A sideways wheel notch (or Shift+wheel) pans by this fraction of the range in view; a tool
// bar button zooms by kZoomStep.
constexpr double kPanPerNotch = 0.1;
constexpr double kZoomStep = 0.5;
// The largest picture a plot is saved at, pixels a side.
constexpr int kLargestSave = 16000;
// Width of the statistics side panel, pixels; with runs compared, the least width of its table,
// and the least width of the window then.
constexpr int kPanelWidth = 280;
constexpr int kComparedPanelWidth = 400;
constexpr int kComparedWidth = 1240;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

QPoint PlacePlots(const QRect& mainFrame, const QRect& videoFrame, const QSize& plotsFrame,
                  const QRect& available) {
  const int gap = 4;
  const std::array candidates{
      QPoint(mainFrame.left(), mainFrame.bottom() + 1 + gap),    // below the main window
      QPoint(videoFrame.left(), videoFrame.bottom() + 1 + gap),  // below the video
      QPoint(videoFrame.right() + 1 + gap, videoFrame.top()),    // right of the video
      QPoint(mainFrame.left() - plotsFrame.width() - gap, mainFrame.top()),  // left of main
  };
  for (const QPoint& at : candidates) {
    const QRect r(at, plotsFrame);
    if (available.contains(r) && !r.intersects(mainFrame) &&
        (!videoFrame.isValid() || !r.intersects(videoFrame))) {
      return at;
    }
  }
  return {available.left(), available.bottom() + 1 - plotsFrame.height()};
}

QtPlotsWindow::QtPlotsWindow(QWidget* mainWindow, QWidget* videoWindow)
    : main_(mainWindow), video_(videoWindow) {
  setWindowTitle("Plots");
  MakeOwnWindow(*this);
  setMinimumSize(360, 320);
  resize(kDefaultWidth, kDefaultHeight);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PlotsTabs");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  split_ = new QSplitter(Qt::Horizontal);
  QSplitter* split = split_;
  auto* plotSide = new QWidget(split);
  auto* plotLayout = new QVBoxLayout(plotSide);
  plotLayout->setContentsMargins(0, 0, 0, 0);
  plotLayout->setSpacing(0);
  auto* tools = new QToolBar(plotSide);
  tools->setObjectName("PlotTools");
  plotLayout->addWidget(tools);
  plot_ = new QCustomPlot(plotSide);
  plot_->setObjectName("PlotArea");
  plot_->setToolTip(
      "Click or drag: go to that time\nWheel: zoom about the mouse\nShift+wheel, sideways "
      "wheel, right-drag or Shift+drag: pan\nDouble-click: the whole run\nRight-click: save");
  plotLayout->addWidget(plot_, 1);
  const auto addTool = [&](const char* name, const char* text, const char* tip, auto handler) {
    QAction* action = tools->addAction(text);
    action->setObjectName(name);
    action->setToolTip(tip);
    connect(action, &QAction::triggered, this, handler);
  };
  addTool("ZoomIn", "Zoom in", "Show half the range, about its middle (or turn the wheel)",
          [this] { ZoomView(kZoomStep); });
  addTool("ZoomOut", "Zoom out", "Show twice the range (or turn the wheel)",
          [this] { ZoomView(1 / kZoomStep); });
  addTool("WholeRun", "Whole run", "Show the whole run (or double-click)",
          [this] { ShowWholeRun(); });
  tools->addSeparator();
  addTool("ExportRange", "Export this range...", "Export the video of the range in view", [this] {
    if (figure_->HasRun() && onExportRange) {
      onExportRange(figure_->ViewStart(), figure_->ViewEnd());
    }
  });
  addTool("SavePlots", "Save as...", "Save the plots as a picture or a drawing",
          [this] { SaveWithDialog(plot_, "plots"); });
  auto* hint = new QLabel(" wheel: zoom \u00b7 Shift+wheel or right-drag: pan");
  hint->setObjectName("PlotHint");
  hint->setEnabled(false);
  tools->addWidget(hint);
  auto* panel = new QWidget(split);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(4, 4, 4, 4);
  statsTable_ = new QTableWidget(0, 3, panel);
  statsTable_->setObjectName("StatsPanel");
  impactTable_ = new QTableWidget(0, 2, panel);
  impactTable_->setObjectName("ImpactList");
  impactTable_->setHorizontalHeaderLabels({"Time (s)", "Peak (g)"});
  for (QTableWidget* t : {statsTable_, impactTable_}) {
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
  }
  statsTable_->horizontalHeader()->setVisible(false);
  // Kept as wide as its columns (FillStatsPanel): no sideways scrolling.
  statsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  statsTable_->setSelectionMode(QAbstractItemView::NoSelection);
  baseRow_ = new QWidget(panel);
  auto* baseLayout = new QHBoxLayout(baseRow_);
  baseLayout->setContentsMargins(0, 0, 0, 0);
  baseLayout->addWidget(new QLabel("Base:", baseRow_));
  baseChoice_ = new QComboBox(baseRow_);
  baseChoice_->setObjectName("BaseRun");
  baseChoice_->setToolTip("The run the others' figures are compared with");
  baseLayout->addWidget(baseChoice_, 1);
  baseRow_->hide();
  connect(baseChoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (comparing_ && index >= 0 && onBaseChosen) {
      onBaseChosen(static_cast<std::size_t>(index));
    }
  });
  statsTitle_ = new QLabel("Statistics of the range shown");
  panelLayout->addWidget(baseRow_);
  panelLayout->addWidget(statsTitle_);
  panelLayout->addWidget(statsTable_, 3);
  impactsTitle_ = new QLabel("Highest impacts (click to go there)");
  panelLayout->addWidget(impactsTitle_);
  panelLayout->addWidget(impactTable_, 2);
  split->addWidget(plotSide);
  split->addWidget(panel);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split->setSizes({kDefaultWidth - kPanelWidth, kPanelWidth});
  tabs_->addTab(split, "Plots");
  connect(impactTable_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (onSeekStep && row >= 0 && static_cast<std::size_t>(row) < listed_.size()) {
      onSeekStep(listed_[static_cast<std::size_t>(row)].Step);
    }
  });

  // The tables copy as tab-separated text and save as CSV.
  for (QTableWidget* table : {statsTable_, impactTable_}) {
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    const QString what = table == statsTable_ ? "statistics" : "impacts";
    auto* copy = new QShortcut(QKeySequence::Copy, table);
    connect(copy, &QShortcut::activated, this,
            [table] { QApplication::clipboard()->setText(TableText(*table, "\t")); });
    connect(table, &QWidget::customContextMenuRequested, this, [this, table, what](QPoint at) {
      QMenu menu(this);
      connect(menu.addAction("Copy"), &QAction::triggered, this,
              [table] { QApplication::clipboard()->setText(TableText(*table, "\t")); });
      connect(menu.addAction("Save as CSV..."), &QAction::triggered, this,
              [this, table, what] { SaveTableCsv(*table, what); });
      menu.exec(table->viewport()->mapToGlobal(at));
    });
  }

  peaks_ = new QCustomPlot();
  peaks_->setObjectName("PeaksPlot");
  peaks_->setToolTip("Click a peak to go to its step; right-click to save");
  tabs_->addTab(peaks_, "Peaks");
  LayOutPeaksPlot(*peaks_);
  peaks_->plotLayout()->insertRow(0);
  peaksTitle_ = new QCPTextElement(peaks_, "", QFont(font().family(), font().pointSize()));
  peaks_->plotLayout()->addElement(0, 0, peaksTitle_);
  connect(peaks_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { ClickPeaks(e); });
  spectraPlot_ = new QCustomPlot();
  spectraPlot_->setObjectName("SpectraPlot");
  spectraPlot_->setMouseTracking(true);  // the cursor follows the mouse, no button pressed
  spectraPlot_->setContextMenuPolicy(Qt::CustomContextMenu);
  tabs_->addTab(spectraPlot_, "Spectra");
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    if (tabs_->currentWidget() == spectraPlot_ && spectraToDraw_) {
      std::exchange(spectraToDraw_, nullptr)();
    }
  });
  spectra_ = std::make_unique<SpectraFigure>(*spectraPlot_);
  connect(spectraPlot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
    for (int i = 0; i < kSpectraLanes; ++i) {
      if (spectra_->LaneRect(i)->rect().contains(e->position().toPoint())) {
        PointSpectraAt(i, e->position().x());
        return;
      }
    }
  });
  connect(spectraPlot_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ShowContextMenu(spectraPlot_->mapToGlobal(at), *spectraPlot_, "spectra");
  });
  viewSettled_ = new QTimer(this);
  viewSettled_->setSingleShot(true);
  viewSettled_->setInterval(kViewSettleMs);
  connect(viewSettled_, &QTimer::timeout, this, [this] { FlushView(); });
  // The lanes, their cursor and the impact marks: the figure, drawn on the plot area.
  figure_ = std::make_unique<PlotFigure>(*plot_);

  connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { Press(e); });
  connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { Move(e); });
  connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { Release(e); });
  connect(plot_, &QCustomPlot::mouseWheel, this, [this](QWheelEvent* e) { Wheel(e); });
  connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { ShowWholeRun(); });
  // The figure shows no run yet; the panel, the impacts and the peaks none either.
  SetStats(RunStats{});
}

void QtPlotsWindow::Show() {
  if (!placed_) {
    const QByteArray stored = QSettings().value(kPlotsGeometryKey).toByteArray();
    if (stored.isEmpty() || !restoreGeometry(stored)) {
      PlaceClear();
      show();
      // The window manager decorates the windows a moment after they are shown, and only then
      // are their frames known: the place is checked again with the frames as they turned out.
      for (const int ms : {150, 600}) {
        QTimer::singleShot(ms, this, [this] {
          if (Overlaps()) {
            PlaceClear();
          }
        });
      }
    }
    placed_ = true;
  }
  show();
  raise();
  // The plot's size is known now: the curves are reduced for it.
  QTimer::singleShot(0, this, [this] { Redraw(); });
}

QRect QtPlotsWindow::FrameOf(const QWidget* w) const {
  // A window not decorated yet has a frame as large as the window itself; it will get the
  // decorations of the main window.
  const QWidget* main = main_;
  const QSize decorations = main != nullptr && main->frameGeometry().size() != main->size()
                                ? main->frameGeometry().size() - main->size()
                                : QSize(0, 30);
  QRect frame = w->frameGeometry();
  if (frame.size() == w->size()) {
    frame.setSize(w->size() + decorations);
  }
  return frame;
}

bool QtPlotsWindow::Overlaps() const {
  const QRect own = FrameOf(this);
  const QWidget* main = main_;
  return (main != nullptr && own.intersects(FrameOf(main))) ||
         (video_ != nullptr && video_->isVisible() && own.intersects(FrameOf(video_)));
}

void QtPlotsWindow::PlaceClear() {
  const QWidget* main = main_;
  const QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect mainFrame = main != nullptr ? FrameOf(main) : QRect();
  const QRect videoFrame = video_ != nullptr && video_->isVisible() ? FrameOf(video_) : QRect();
  move(PlacePlots(mainFrame, videoFrame, FrameOf(this).size(), screen->availableGeometry()));
}

void QtPlotsWindow::SaveGeometry() const {
  if (placed_) {
    QSettings().setValue(kPlotsGeometryKey, saveGeometry());
  }
}

bool QtPlotsWindow::RememberedOpen() const {
  return QSettings().value(kPlotsOpenKey, false).toBool();
}

void QtPlotsWindow::RememberOpen(bool open) {
  QSettings().setValue(kPlotsOpenKey, open);
}

void QtPlotsWindow::closeEvent(QCloseEvent* event) {
  SaveGeometry();
  event->accept();
  if (onClose) {
    onClose();
  }
}

void QtPlotsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The plot lays itself out for the new size first; then the curves get as many columns.
  QTimer::singleShot(0, this, [this] { Redraw(); });
}

void QtPlotsWindow::SetRun(const PlotRun& run) {
  comparing_ = HasSteps(run) && !run.Compared.empty();
  comparedFigures_.clear();
  comparedNotes_.clear();
  baseRow_->setVisible(comparing_);
  statsTitle_->setText(comparing_ ? "Statistics of the range shown, against the base"
                                  : "Statistics of the range shown");
  {
    // Filling the choice is no choice of the user's.
    const QSignalBlocker quiet(baseChoice_);
    baseChoice_->clear();
    for (const PlotLine& line : run.Compared) {
      baseChoice_->addItem(Q(line.Name));
    }
  }
  baseName_ = comparing_ ? run.Compared.front().Name : std::string();
  if (!HasSteps(run)) {
    viewSettled_->stop();
    SetStats(RunStats{});
    SetSpectra(NoSpectra("no run is loaded"));
    setWindowTitle("Plots");
    runName_.clear();
    figure_->SetRun(PlotRun{});
    return;
  }
  setWindowTitle(Q(run.Title));
  runName_ = run.Name;
  figure_->SetBase(0);
  if (comparing_ && width() < kComparedWidth) {
    // Room for the runs' statistics beside the plots, as far as the screen allows.
    const QScreen* s = screen();
    const int room = s != nullptr ? s->availableGeometry().right() - frameGeometry().left() -
                                        (frameGeometry().width() - width())
                                  : kComparedWidth;
    const int wide = std::max(width(), std::min(kComparedWidth, room));
    resize(wide, height());
    split_->setSizes({wide - kComparedPanelWidth - 80, kComparedPanelWidth + 80});
  }
  if (figure_->SetRun(run)) {
    viewSettled_->start();
  }
}

void QtPlotsWindow::ShowWholeRun() {
  if (figure_->ShowWholeRun()) {
    viewSettled_->start();
  }
}

void QtPlotsWindow::SetView(double t0, double t1) {
  if (figure_->SetView(t0, t1) && figure_->HasRun()) {
    viewSettled_->start();
  }
}

void QtPlotsWindow::FlushView() {
  viewSettled_->stop();
  if (figure_->HasRun() && onViewChanged) {
    onViewChanged(figure_->ViewStart(), figure_->ViewEnd());
  }
}

void QtPlotsWindow::SetStats(const RunStats& stats) {
  impactsTitle_->setText("Highest impacts (click to go there)");
  stats_ = stats;
  statsComputing_ = false;
  // Sorted once for the list, the peaks plot and the marks.
  std::vector<Impact> highest = HighestImpacts(stats_.Impacts, stats_.Impacts.Peaks.size());
  listed_.assign(highest.begin(), highest.begin() + static_cast<std::ptrdiff_t>(
                                                        std::min(kListedImpacts, highest.size())));
  FillStatsPanel();
  FillImpactList();
  PlotPeaks(*peaks_, highest);
  figure_->MarkHighestFirst(std::move(highest));
  FillPeaksTitle();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtPlotsWindow::SetComparedStats(const ComparedStats& stats) {
  if (!comparing_ || stats.Stats.empty() || stats.Base >= stats.Stats.size()) {
    return;
  }
  comparedNames_ = stats.Names;
  comparedBase_ = stats.Base;
  comparedFigures_.clear();
  comparedNotes_.clear();
  for (const RunStats& s : stats.Stats) {
    comparedFigures_.push_back(RunFigures{s, {}});
    comparedNotes_.push_back(s.Notes);
  }
  baseName_ = stats.Base < stats.Names.size() ? stats.Names[stats.Base] : std::string();
  {
    const QSignalBlocker quiet(baseChoice_);
    baseChoice_->setCurrentIndex(static_cast<int>(stats.Base));
  }
  figure_->SetBase(stats.Base);
  // The impacts listed and the peaks are the base's; the curves of runs compared carry no marks
  // (they would not say whose impact each is).
  stats_ = stats.Stats[stats.Base];
  statsComputing_ = false;
  std::vector<Impact> highest = HighestImpacts(stats_.Impacts, stats_.Impacts.Peaks.size());
  listed_.assign(highest.begin(), highest.begin() + static_cast<std::ptrdiff_t>(
                                                        std::min(kListedImpacts, highest.size())));
  impactsTitle_->setText(Q("Highest impacts of " + baseName_ + " (click to go there)"));
  FillStatsPanel();
  FillImpactList();
  PlotPeaks(*peaks_, highest);
  figure_->MarkHighestFirst({});
  FillPeaksTitle();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtPlotsWindow::ShowStatsComputing() {
  // The figures of the range before are not this range's: the panel says they are coming.
  statsComputing_ = true;
  FillStatsPanel();
}

void QtPlotsWindow::SetSpectra(const PlotSpectra& spectra) {
  spectraComputing_ = false;
  spectral_ = SpectralStatsOf(spectra.Range);
  const RangeSpectra& r = spectra.Range;
  // Why the spectral figures are empty, beside the statistics of a range that has steps.
  spectralNote_ = !r.Spectra && r.Steps > 0 && !spectra.Notes.empty()
                      ? "Spectral figures: " + spectra.Notes.front()
                      : std::string();
  // "R1: spectra of 0.000 to 30.000 s": the run's name without the window's "Plots -- " (the
  // base's, when runs are compared).
  QString run = windowTitle();
  run.remove(QRegularExpression("^Plots -- "));
  if (comparing_) {
    run = Q(baseName_ + " (base)");
  }
  const QString title = figure_->HasRun()
                            ? run + ": spectra of " + Q(FormatFixed(spectra.T0, 0, 3)) + " to " +
                                  Q(FormatFixed(spectra.T1, 0, 3)) + " s"
                            : QString("Spectra");
  if (r.Spectra) {
    std::vector<std::string> notes;
    if (r.Resampled) {
      notes.push_back("The " + GroupThousands(static_cast<std::uint64_t>(r.Steps)) +
                      " uneven steps were resampled at their median interval.");
    }
    notes.insert(notes.end(), spectra.Notes.begin(), spectra.Notes.end());
    DrawSpectra([this, s = *r.Spectra, title, notes = std::move(notes)] {
      spectra_->SetSpectra(s, title, notes);
    });
  } else {
    std::string why;
    for (const std::string& note : spectra.Notes) {
      why += (why.empty() ? "" : "; ") + note;
    }
    const QString line = Q("No spectrum: " + (why.empty() ? "none to be had" : why) + ".");
    DrawSpectra([this, title, line] { spectra_->ShowNone(title, line); });
  }
  FillStatsPanel();
}

void QtPlotsWindow::DrawSpectra(std::function<void()> draw) {
  if (tabs_->currentWidget() == spectraPlot_) {
    spectraToDraw_ = nullptr;
    draw();
  } else {
    spectraToDraw_ = std::move(draw);
  }
}

void QtPlotsWindow::ShowSpectraComputing() {
  // The spectra of the range before are not this range's: nothing of them stays drawn.
  spectraComputing_ = true;
  DrawSpectra([this] {
    spectra_->ShowNone("Spectra",
                       QString::fromUtf8("Computing the spectra of the range in view\u2026"));
  });
  FillStatsPanel();
}

void QtPlotsWindow::PointSpectraAt(int i, double x) {
  spectra_->SetCursor(spectra_->FrequencyAt(i, x));
}

void QtPlotsWindow::FillStatsPanel() {
  statsTable_->clearSpans();
  if (statsComputing_) {
    statsTable_->setRowCount(1);
    auto* item = new QTableWidgetItem(QString::fromUtf8("computing\u2026"));
    statsTable_->setItem(0, 0, item);
    statsTable_->setSpan(0, 0, 1, statsTable_->columnCount());
    return;
  }
  if (comparing_) {
    FillComparedPanel();
    return;
  }
  if (statsTable_->columnCount() != 3) {
    statsTable_->setColumnCount(3);
    statsTable_->horizontalHeader()->setVisible(false);
    statsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  // The statistics, then the spectral figures of the same range (or a line saying they come).
  std::vector<FigureLine> rows = FigureLines(
      RunFigures{stats_, spectral_},
      FigureTableOptions{.Output = kStatsOutput, .Range = true, .Spectral = !spectraComputing_});
  if (spectraComputing_) {
    rows.push_back({"Spectral", "computing\u2026", "", {""}, {""}});
  }
  std::vector<std::string> notes = stats_.Notes;
  if (!spectraComputing_ && !spectralNote_.empty()) {
    notes.push_back(spectralNote_);
  }
  statsTable_->setRowCount(0);
  std::string group;
  QFont bold = statsTable_->font();
  bold.setBold(true);
  for (const FigureLine& row : rows) {
    if (row.Group != group) {
      group = row.Group;
      const int r = statsTable_->rowCount();
      statsTable_->insertRow(r);
      auto* heading = new QTableWidgetItem(Q(group));
      heading->setFont(bold);
      statsTable_->setItem(r, 0, heading);
      statsTable_->setSpan(r, 0, 1, 3);
    }
    const int r = statsTable_->rowCount();
    statsTable_->insertRow(r);
    statsTable_->setItem(r, 0, new QTableWidgetItem(Q(row.Label)));
    auto* value = new QTableWidgetItem(Q(row.Values.front()));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statsTable_->setItem(r, 1, value);
    statsTable_->setItem(r, 2, new QTableWidgetItem(Q(row.Unit)));
  }
  // Why figures are empty (a long gap in the steps, times that do not rise, too few samples for
  // a spectrum), each on a row.
  for (const std::string& note : notes) {
    const int r = statsTable_->rowCount();
    statsTable_->insertRow(r);
    auto* item = new QTableWidgetItem(Q(note));
    item->setToolTip(Q(note));
    statsTable_->setItem(r, 0, item);
    statsTable_->setSpan(r, 0, 1, 3);
  }
  statsTable_->resizeColumnToContents(0);
  statsTable_->resizeColumnToContents(1);
  // The panel never gets narrower than its three columns: no unit is cut off.
  int units = 0;
  for (const FigureLine& row : rows) {
    units = std::max(units, statsTable_->fontMetrics().horizontalAdvance(Q(row.Unit)));
  }
  constexpr int kCellPadding = 12;  // the style's margins either side of a cell's text
  const int width = statsTable_->columnWidth(0) + statsTable_->columnWidth(1) + units +
                    kCellPadding + 2 * statsTable_->frameWidth() +
                    statsTable_->verticalScrollBar()->sizeHint().width();
  statsTable_->setMinimumWidth(width);
}

void QtPlotsWindow::FillComparedPanel() {
  const std::size_t n = comparedFigures_.size();
  if (n == 0 || comparedBase_ >= n || comparedNames_.size() != n) {
    statsTable_->setRowCount(0);
    return;
  }
  const std::size_t base = comparedBase_;
  // The columns: the figure, its unit, then each run's figure followed, for every run but the
  // base, by its difference to the base's.
  std::vector<int> valueColumn(n);
  QStringList headings{"Figure", "Unit"};
  for (std::size_t j = 0; j < n; ++j) {
    valueColumn[j] = static_cast<int>(headings.size());
    const QString name = Q(comparedNames_[j]);
    headings << (j == base ? name + " (base)" : name);
    if (j != base) {
      headings << QString::fromUtf8("\u0394 ") + name;
    }
  }
  statsTable_->setColumnCount(static_cast<int>(headings.size()));
  statsTable_->setHorizontalHeaderLabels(headings);
  statsTable_->horizontalHeader()->setVisible(true);
  statsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  std::vector<const RunFigures*> runs;
  for (const RunFigures& r : comparedFigures_) {
    runs.push_back(&r);
  }
  const std::vector<FigureLine> lines =
      FigureLines(runs, base, FigureTableOptions{.Output = kCompareOutput});
  statsTable_->setRowCount(0);
  QFont bold = statsTable_->font();
  bold.setBold(true);
  const auto heading = [&](const QString& text) {
    const int r = statsTable_->rowCount();
    statsTable_->insertRow(r);
    auto* item = new QTableWidgetItem(text);
    item->setFont(bold);
    statsTable_->setItem(r, 0, item);
    statsTable_->setSpan(r, 0, 1, statsTable_->columnCount());
  };
  const auto right = [](const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
  };
  std::string group;
  for (const FigureLine& f : lines) {
    if (f.Group != group) {
      group = f.Group;
      heading(Q(group));
    }
    const int r = statsTable_->rowCount();
    statsTable_->insertRow(r);
    statsTable_->setItem(r, 0, new QTableWidgetItem(Q(f.Label)));
    statsTable_->setItem(r, 1, new QTableWidgetItem(Q(f.Unit)));
    for (std::size_t j = 0; j < n; ++j) {
      statsTable_->setItem(r, valueColumn[j], right(f.Values[j]));
      if (j != base) {
        // Signed figures in their unit, positive ones in per cent of the base's.
        statsTable_->setItem(r, valueColumn[j] + 1, right(f.Differences[j]));
      }
    }
  }
  // The spectral figures are the base's (the Spectra tab's): under its column only.
  RunFigures spectralOnly;
  spectralOnly.Spectral = spectral_;
  std::vector<FigureLine> spectral;
  for (FigureLine& line : FigureLines(spectralOnly, FigureTableOptions{})) {
    if (line.Group.starts_with("Spectral")) {
      spectral.push_back(std::move(line));
    }
  }
  if (spectraComputing_ || !spectral.empty()) {
    heading(Q("Spectral, of " + baseName_ + " (base)"));
  }
  if (spectraComputing_) {
    const int r = statsTable_->rowCount();
    statsTable_->insertRow(r);
    statsTable_->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8("computing\u2026")));
  } else {
    for (const FigureLine& row : spectral) {
      const int r = statsTable_->rowCount();
      statsTable_->insertRow(r);
      statsTable_->setItem(r, 0, new QTableWidgetItem(Q(row.Label)));
      statsTable_->setItem(r, 1, new QTableWidgetItem(Q(row.Unit)));
      statsTable_->setItem(r, valueColumn[base], right(row.Values.front()));
    }
  }
  // Why figures are empty, each run's under its name.
  for (std::size_t j = 0; j < n; ++j) {
    for (const std::string& note : comparedNotes_[j]) {
      const int r = statsTable_->rowCount();
      statsTable_->insertRow(r);
      auto* item = new QTableWidgetItem(Q(comparedNames_[j] + ": " + note));
      item->setToolTip(item->text());
      statsTable_->setItem(r, 0, item);
      statsTable_->setSpan(r, 0, 1, statsTable_->columnCount());
    }
  }
  statsTable_->resizeColumnsToContents();
  // The plots keep most of the width: the table shows about the base and one other run and
  // scrolls sideways to the rest.
  statsTable_->setMinimumWidth(
      std::min(statsTable_->horizontalHeader()->length(), kComparedPanelWidth) +
      2 * statsTable_->frameWidth() + statsTable_->verticalScrollBar()->sizeHint().width());
}

void QtPlotsWindow::FillImpactList() {
  impactTable_->setRowCount(static_cast<int>(listed_.size()));
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    const int r = static_cast<int>(i);
    auto* t = new QTableWidgetItem(Q(FormatFixed(listed_[i].T, 0, 3)));
    auto* g = new QTableWidgetItem(Q(FormatFixed(listed_[i].PeakG, 0, 3)));
    for (QTableWidgetItem* item : {t, g}) {
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    impactTable_->setItem(r, 0, t);
    impactTable_->setItem(r, 1, g);
  }
}

void QtPlotsWindow::SetCursor(std::int64_t jt) {
  figure_->SetCursor(jt);
  // During playback the view pages on as an oscilloscope's sweep does: when the cursor leaves
  // the range in view, the page of the same width that holds it comes into view.
  const std::span<const double> times = figure_->Run().Times;
  if (!playing_ || !figure_->HasRun() || jt < 0 || static_cast<std::size_t>(jt) >= times.size()) {
    return;
  }
  const double t = times[static_cast<std::size_t>(jt)];
  const double t0 = figure_->ViewStart();
  const double t1 = figure_->ViewEnd();
  if (t < t0 || t > t1) {
    const double start = PageStart(t, t0, t1);
    SetView(start, start + (t1 - t0));
    figure_->SetCursor(jt);
  }
}

void QtPlotsWindow::ZoomView(double factor) {
  if (!figure_->HasRun()) {
    return;
  }
  const double mid = 0.5 * (figure_->ViewStart() + figure_->ViewEnd());
  const double half = 0.5 * (figure_->ViewEnd() - figure_->ViewStart()) * factor;
  const auto [first, last] = figure_->Extent();
  if (2 * half >= last - first) {
    ShowWholeRun();
    return;
  }
  SetView(mid - half, mid + half);
}

void QtPlotsWindow::PanView(double pages) {
  if (!figure_->HasRun()) {
    return;
  }
  const double dt = pages * (figure_->ViewEnd() - figure_->ViewStart());
  SetView(figure_->ViewStart() + dt, figure_->ViewEnd() + dt);
}

void QtPlotsWindow::FillPeaksTitle() {
  const std::int64_t n = stats_.Impacts.N;
  // With runs compared, the peaks are the base's.
  const QString whose = comparing_ ? Q(" of " + baseName_ + " (base)") : QString();
  peaksTitle_->setText(
      n == 0 ? "No impact peaks" + whose + " in the range shown"
             : Q(GroupThousands(static_cast<std::uint64_t>(n))) +
                   (n == 1 ? " impact peak" : " impact peaks") + whose +
                   " in the range shown: exceedance beside the Rayleigh distribution");
  QueueReplot(*peaks_);
}

void QtPlotsWindow::ClickPeaks(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    ShowContextMenu(event->globalPosition().toPoint(), *peaks_, "peaks");
    return;
  }
  if (event->button() != Qt::LeftButton || onSeekStep == nullptr) {
    return;
  }
  // The peak drawn nearest the click, if within a few pixels: its impact's step.
  const auto data = peaks_->graph(0)->data();
  const QPointF at = event->position();
  double best = 8.0 * 8.0;  // pixels squared
  double peakG = 0;
  bool found = false;
  for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
    const QPointF p = peaks_->graph(0)->coordsToPixels(it->key, it->value);
    const double d = (p.x() - at.x()) * (p.x() - at.x()) + (p.y() - at.y()) * (p.y() - at.y());
    if (d < best) {
      best = d;
      peakG = it->key;
      found = true;
    }
  }
  if (!found) {
    return;
  }
  for (const Impact& impact : stats_.Impacts.Peaks) {
    if (impact.PeakG == peakG) {
      onSeekStep(impact.Step);
      return;
    }
  }
}

QString QtPlotsWindow::TableText(const QTableWidget& table, const QString& separator) {
  QString text;
  for (int r = 0; r < table.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
      const QTableWidgetItem* item = table.item(r, c);
      QString cell = item != nullptr ? item->text() : QString();
      if (separator == "," && (cell.contains(',') || cell.contains('"'))) {
        cell = '"' + cell.replace("\"", "\"\"") + '"';
      }
      cells << cell;
    }
    text += cells.join(separator) + "\n";
  }
  return text;
}

void QtPlotsWindow::SaveTableCsv(const QTableWidget& table, const QString& what) {
  QString name = QFileDialog::getSaveFileName(this, "Save as CSV", DefaultFileName(what, "csv"),
                                              "CSV table (*.csv)");
  if (name.isEmpty()) {
    return;
  }
  if (QFileInfo(name).suffix().isEmpty()) {
    name += ".csv";
  }
  QString header;
  if (&table == impactTable_) {
    header = "Time (s),Peak (g)\n";
  } else if (comparing_) {
    QStringList headings;
    for (int c = 0; c < table.columnCount(); ++c) {
      const QTableWidgetItem* h = table.horizontalHeaderItem(c);
      QString cell = h != nullptr ? h->text() : QString();
      if (cell.contains(',') || cell.contains('"')) {
        cell = '"' + cell.replace("\"", "\"\"") + '"';
      }
      headings << cell;
    }
    header = headings.join(",") + "\n";
  } else {
    header = "Figure,Value,Unit\n";
  }
  QFile file(name);
  const QByteArray bytes = (header + TableText(table, ",")).toUtf8();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
      !file.flush()) {
    QMessageBox::warning(this, "VRDView2", "Cannot save the table as " + name);
  }
}

QString QtPlotsWindow::DefaultFileName(const QString& what, const QString& suffix) const {
  const QString base = runName_.empty() ? QString("plots") : Q(runName_) + "-" + what;
  return base + "." + suffix;
}

void QtPlotsWindow::SaveWithDialog(QCustomPlot* plot, const QString& what) {
  // The size first: width x height in pixels (a PDF or SVG stays a drawing of that page size).
  QDialog ask(this);
  ask.setWindowTitle("Save " + what);
  auto* form = new QVBoxLayout(&ask);
  auto* row = new QHBoxLayout;
  auto* width = new QSpinBox(&ask);
  auto* height = new QSpinBox(&ask);
  width->setObjectName("SaveWidth");
  height->setObjectName("SaveHeight");
  for (QSpinBox* box : {width, height}) {
    box->setRange(100, kLargestSave);
    box->setSuffix(" px");
  }
  width->setValue(plot->width());
  height->setValue(plot->height());
  row->addWidget(new QLabel("Size:"));
  row->addWidget(width);
  row->addWidget(new QLabel(QString::fromUtf8("\u00d7")));
  row->addWidget(height);
  form->addLayout(row);
  form->addWidget(
      new QLabel("PNG is a picture of that size; SVG and PDF are drawings\n"
                 "(vectors) on a page of that size. The cursor is left out."));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
  connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  form->addWidget(buttons);
  if (ask.exec() != QDialog::Accepted) {
    return;
  }
  QString name =
      QFileDialog::getSaveFileName(this, "Save " + what, DefaultFileName(what, "pdf"),
                                   "PDF document (*.pdf);;PNG image (*.png);;SVG drawing (*.svg)");
  if (name.isEmpty()) {
    return;
  }
  if (QFileInfo(name).suffix().isEmpty()) {
    name += ".pdf";
  }
  const QSize size(width->value(), height->value());
  const bool saved =
      plot == plot_ ? SaveAs(name, size) : SavePlot(*plot, name, windowTitle(), size);
  if (!saved) {
    QMessageBox::warning(this, "VRDView2", "Cannot save the " + what + " as " + name);
  }
}

void QtPlotsWindow::Press(QMouseEvent* event) {
  pressAt_ = event->position().toPoint();
  pressT0_ = figure_->ViewStart();
  pressT1_ = figure_->ViewEnd();
  rightPress_ = event->button() == Qt::RightButton;
  if (rightPress_ ||
      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) != 0)) {
    drag_ = Drag::Pan;
    return;
  }
  if (event->button() != Qt::LeftButton || !figure_->HasRun()) {
    return;
  }
  for (int i = 0; i < kPlotCurves; ++i) {
    if (figure_->LaneRect(i)->rect().contains(event->position().toPoint())) {
      drag_ = Drag::Seek;
      if (onSeekTime) {
        onSeekTime(figure_->TimeAt(event->position().x()));
      }
      return;
    }
  }
}

void QtPlotsWindow::Move(QMouseEvent* event) {
  if (drag_ == Drag::Seek && onSeekTime) {
    // Dragging beyond the plots holds the cursor at their edge.
    const QRect r = figure_->LaneRect(0)->rect();
    onSeekTime(figure_->TimeAt(std::clamp(event->position().x(), static_cast<double>(r.left()),
                                          static_cast<double>(r.right()))));
  } else if (drag_ == Drag::Pan && figure_->HasRun()) {
    const int width = std::max(figure_->LaneRect(0)->width(), 1);
    const double dt =
        -(event->position().toPoint().x() - pressAt_.x()) * (pressT1_ - pressT0_) / width;
    SetView(pressT0_ + dt, pressT1_ + dt);
  }
}

void QtPlotsWindow::Release(QMouseEvent* event) {
  const bool click = (event->position().toPoint() - pressAt_).manhattanLength() < kClickSlop;
  if (rightPress_ && event->button() == Qt::RightButton && click) {
    ShowContextMenu(event->globalPosition().toPoint(), *plot_, "plots");
  }
  drag_ = Drag::None;
  rightPress_ = false;
}

void QtPlotsWindow::Wheel(QWheelEvent* event) {
  if (!figure_->HasRun()) {
    return;
  }
  // A sideways wheel, or the wheel with Shift held, pans (some systems turn Shift+wheel into a
  // sideways turn themselves).
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const double sideways = event->angleDelta().x() / 120.0;
  if (sideways != 0 || shift) {
    const double notches = sideways != 0 ? sideways : event->angleDelta().y() / 120.0;
    PanView(-notches * kPanPerNotch);
    return;
  }
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) {
    return;
  }
  // Zoom about the time under the mouse, which stays where it is on the screen.
  const double factor = std::pow(kZoomPerNotch, notches);
  const double tm = figure_->TimeAt(event->position().x());
  double t0 = tm - (tm - figure_->ViewStart()) * factor;
  double t1 = tm + (figure_->ViewEnd() - tm) * factor;
  // No further out than the whole run.
  const std::span<const double> times = figure_->Run().Times;
  const double whole = std::max(times.back() - times.front(), kNarrowestSpan);
  if (t1 - t0 > whole) {
    const double shrink = whole / (t1 - t0);
    t0 = tm - (tm - t0) * shrink;
    t1 = tm + (t1 - tm) * shrink;
  }
  SetView(t0, t1);
}

void QtPlotsWindow::ShowContextMenu(const QPoint& at, QCustomPlot& plot, const QString& name) {
  QMenu menu(this);
  const struct {
    const char* text;
    const char* suffix;
    const char* filter;
  } formats[] = {
      {"Save as PNG...", "png", "PNG image (*.png)"},
      {"Save as SVG...", "svg", "SVG drawing (*.svg)"},
      {"Save as PDF...", "pdf", "PDF document (*.pdf)"},
  };
  connect(menu.addAction("Save as..."), &QAction::triggered, this,
          [this, &plot, name] { SaveWithDialog(&plot, name); });
  menu.addSeparator();
  for (const auto& f : formats) {
    QAction* action = menu.addAction(f.text);
    action->setObjectName(QString("SaveAs") + f.suffix);
    connect(action, &QAction::triggered, this, [this, f, &plot, name] {
      QString file = QFileDialog::getSaveFileName(this, "Save " + name,
                                                  DefaultFileName(name, f.suffix), f.filter);
      if (file.isEmpty()) {
        return;
      }
      if (QFileInfo(file).suffix().isEmpty()) {
        file += QString(".") + f.suffix;
      }
      // The plots are saved without their cursor, at the size shown.
      const bool saved = &plot == plot_ ? SaveAs(file) : SavePlot(plot, file, windowTitle());
      if (!saved) {
        QMessageBox::warning(this, "VRDView2", "Cannot save the " + name + " as " + file);
      }
    });
  }
  menu.exec(at);
}

bool QtPlotsWindow::SaveAs(const QString& path, QSize size) {
  return figure_->Save(path, size, windowTitle());
}

bool QtPlotsWindow::SaveSpectraAs(const QString& path) {
  return SavePlot(*spectraPlot_, path, windowTitle() + ": spectra");
}

}  // namespace vrd::platform
