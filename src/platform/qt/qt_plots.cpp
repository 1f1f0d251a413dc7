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
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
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

#include "core/numbers.h"
#include "core/whole_file.h"
#include "video/qt/qt_text.h"

namespace vrd::platform {

namespace {

// `SaveGeometry` writes the first key and `Show` reads it back; `RememberOpen` and
// `RememberedOpen` share the second. With other texts here the values already stored would no
// longer be found.
const char* const kPlotsGeometryKey = "plots/geometry";
const char* const kPlotsOpenKey = "plots/open";

// The size before any stored geometry is restored. The width is also the basis of the first split:
// 820 - 280 leaves 540 pixels for the plots.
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
// The share of the range that zooming in keeps; zooming out uses its inverse, 1 / 0.5 = 2, so one
// press of each button undoes the other.
constexpr double kZoomStep = 0.5;
// The largest picture a plot is saved at, pixels a side.
constexpr int kLargestSave = 16000;
// Width of the statistics side panel, pixels; with runs compared, the least width of its table,
// and the least width of the window then.
constexpr int kPanelWidth = 280;
// `FitPanel` takes the first as the most it asks for the table's columns. `SetRun` gives the panel
// 80 pixels more than that: at the full width of 1240 the panel gets 480 and the plots 760.
constexpr int kComparedPanelWidth = 400;
constexpr int kComparedWidth = 1240;

}  // namespace

// Returns the top left corner for the plots' frame: the first candidate that lies wholly on the
// screen and touches neither of the other frames. All sizes are those of frames, decorations
// included, so that title bars do not overlap either.
QPoint PlacePlots(const QRect& mainFrame, const QRect& videoFrame, const QSize& plotsFrame,
                  const QRect& available) {
  const int gap = 4;
  // `QRect::bottom()` and `right()` are the last pixel inside, hence the + 1: a main frame 600
  // high at y = 0 has its bottom at 599, and the plots go to 599 + 1 + 4 = 604.
  const std::array candidates{
      QPoint(mainFrame.left(), mainFrame.bottom() + 1 + gap),    // below the main window
      QPoint(videoFrame.left(), videoFrame.bottom() + 1 + gap),  // below the video
      QPoint(videoFrame.right() + 1 + gap, videoFrame.top()),    // right of the video
      QPoint(mainFrame.left() - plotsFrame.width() - gap, mainFrame.top()),  // left of main
  };
  for (const QPoint& at : candidates) {
    const QRect r(at, plotsFrame);
    // Without a video its rectangle is the null one, and the candidates made from it are (0, 4)
    // and (4, 0). They are held to the same test of screen and main window as the others.
    if (available.contains(r) && !r.intersects(mainFrame) &&
        (!videoFrame.isValid() || !r.intersects(videoFrame))) {
      return at;
    }
  }
  // Nothing was free, so an overlap is accepted: the frame stands in the lower left corner of the
  // screen. With the last row at 1079 and a frame 650 high, its top is at 1080 - 650 = 430.
  return {available.left(), available.bottom() + 1 - plotsFrame.height()};
}

// Builds the widgets and wires their signals to this window. The window's own callbacks
// (`onSeekStep`, `onExportRange` and the like) are looked up when an event arrives, not here, so
// they may be set after construction; while one is unset, its action does nothing.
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
  // Kept as a member because `SetRun` shares out the width anew when runs are compared.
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
  // Makes one tool button. `this` is the context of the connection, so a handler is never called
  // after the window is gone.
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
    // Without a run there is no range to export, so the button then does nothing.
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
  // Kept as wide as its columns (FitPanel): no sideways scrolling.
  statsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Overrides the selection mode set in the loop above: only the rows of the impact table can be
  // selected.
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
  // Qt sends this signal for changes made by the program too, which is why `SetRun` and `SetBase`
  // block it. An index of -1 means that no entry is current. The index passed on is the run's
  // place in `PlotRun::Compared`, as `SetRun` fills the box in that order.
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
  // Row i of the table belongs to `Steps[i]`. A row past the end of `Steps` has no step to go to,
  // and a click on it is ignored.
  connect(impactTable_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (onSeekStep && row >= 0 && static_cast<std::size_t>(row) < impacts_.Steps.size()) {
      onSeekStep(impacts_.Steps[static_cast<std::size_t>(row)]);
    }
  });

  // The tables copy as tab-separated text and save as CSV, from the values they were given.
  for (QTableWidget* table : {statsTable_, impactTable_}) {
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    const bool stats = table == statsTable_;
    const QString what = stats ? "statistics" : "impacts";
    // Looks up the table at the moment of copying or saving, so the user gets the figures shown
    // now and not those of the time of connection. The return type is spelled out because a
    // deduced one would copy the table.
    const auto shown = [this, stats]() -> const DisplayTable& {
      return stats ? panel_ : impacts_.List;
    };
    const auto copy = [shown] { QApplication::clipboard()->setText(Q(TableTabs(shown()))); };
    connect(new QShortcut(QKeySequence::Copy, table), &QShortcut::activated, this, copy);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table, what, shown, copy](QPoint at) {
              QMenu menu(this);
              connect(menu.addAction("Copy"), &QAction::triggered, this, copy);
              connect(menu.addAction("Save as CSV..."), &QAction::triggered, this,
                      [this, what, shown] { SaveTableCsv(shown(), what); });
              // For a table the point comes in the coordinates of its viewport, so that is the
              // widget to map from. `exec` returns only when the menu closes, which lets the menu
              // live on the stack.
              menu.exec(table->viewport()->mapToGlobal(at));
            });
  }

  peaks_ = new QCustomPlot();
  peaks_->setObjectName("PeaksPlot");
  peaks_->setToolTip("Click a peak to go to its step; right-click to save");
  tabs_->addTab(peaks_, "Peaks");
  LayOutPeaksPlot(*peaks_);
  // Inserting a row at the top moves the plot laid out above down by one, which frees row 0 for
  // the title.
  peaks_->plotLayout()->insertRow(0);
  peaksTitle_ = new QCPTextElement(peaks_, "", QFont(font().family(), font().pointSize()));
  peaks_->plotLayout()->addElement(0, 0, peaksTitle_);
  connect(peaks_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { ClickPeaks(e); });
  spectraPlot_ = new QCustomPlot();
  spectraPlot_->setObjectName("SpectraPlot");
  spectraPlot_->setMouseTracking(true);  // the cursor follows the mouse, no button pressed
  spectraPlot_->setContextMenuPolicy(Qt::CustomContextMenu);
  tabs_->addTab(spectraPlot_, "Spectra");
  // Runs the drawing that `DrawSpectra` put off while another tab was open. The member is emptied
  // before the call, so the same drawing is not repeated each time the tab is opened.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    if (tabs_->currentWidget() == spectraPlot_ && spectraToDraw_) {
      std::exchange(spectraToDraw_, nullptr)();
    }
  });
  spectra_ = std::make_unique<SpectraFigure>(*spectraPlot_);
  // The lane under the mouse turns its x into a frequency, and the cursor goes there. Between the
  // lanes and outside them the cursor stays where it was.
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
  // Each `start()` begins the wait again: five wheel notches 50 ms apart give one report, 150 ms
  // after the last of them.
  viewSettled_->setSingleShot(true);
  viewSettled_->setInterval(kViewSettleMs);
  connect(viewSettled_, &QTimer::timeout, this, [this] { FlushView(); });
  // The lanes, their cursor and the impact marks: the figure, drawn on the plot area.
  figure_ = std::make_unique<PlotFigure>(*plot_);

  // `Press` chooses between seeking and panning, `Move` carries it out and `Release` ends it. In
  // Qt the first press of a double-click arrives as an ordinary press, so within a lane it seeks
  // before the whole run comes into view.
  connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { Press(e); });
  connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { Move(e); });
  connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { Release(e); });
  connect(plot_, &QCustomPlot::mouseWheel, this, [this](QWheelEvent* e) { Wheel(e); });
  connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { ShowWholeRun(); });
}

// Only the first call places the window: at its stored geometry or, when there is none or Qt
// refuses it, clear of the other windows. Later calls leave the window where it is.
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
    // Also what allows `SaveGeometry` to write: a window never shown has no place worth storing.
    placed_ = true;
  }
  show();
  raise();
  // The plot's size is known now: the curves are reduced for it.
  QTimer::singleShot(0, this, [this] { Redraw(); });
}

// Example: a main window of 800 x 600 in a frame of 802 x 632 has decorations of 2 x 32, so an
// undecorated window of 820 x 620 counts as 822 x 652. When the main window has none yet either,
// 30 pixels of height are assumed.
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

// The video counts only while it is visible; a hidden one keeps a geometry but covers nothing.
bool QtPlotsWindow::Overlaps() const {
  const QRect own = FrameOf(this);
  const QWidget* main = main_;
  return (main != nullptr && own.intersects(FrameOf(main))) ||
         (video_ != nullptr && video_->isVisible() && own.intersects(FrameOf(video_)));
}

// Uses the main window's screen, so that the plots open on the same monitor. `move` places the
// frame and not the area inside it, which matches the corner that `PlacePlots` returns. With no
// screen at all the window stays where it is.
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

// Called when the window closes and when the platform is destroyed, so the place is kept even if
// the window is still open at the end of the program.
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

// The geometry is stored before `onClose` runs, so the callback finds it already saved.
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

// Takes over a new run, or clears the window when `run` has no steps. The base goes back to the
// first run, and the statistics and impacts are not touched here: they come through
// `SetStatsPanel` and `SetImpacts`.
void QtPlotsWindow::SetRun(const PlotRun& run) {
  comparing_ = HasSteps(run) && !run.Compared.empty();
  baseRow_->setVisible(comparing_);
  statsTitle_->setText(comparing_ ? "Statistics of the range shown, against the base"
                                  : "Statistics of the range shown");
  {
    // Filling the choice is no choice of the user's.
    const QSignalBlocker quiet(baseChoice_);
    // Clearing the box makes its index -1 and the first item added makes it 0; both would
    // otherwise reach `onBaseChosen`.
    baseChoice_->clear();
    for (const PlotLine& line : run.Compared) {
      baseChoice_->addItem(Q(line.Name));
    }
  }
  if (!HasSteps(run)) {
    // A report still waiting would be about the run that has just gone.
    viewSettled_->stop();
    setWindowTitle("Plots");
    runName_.clear();
    figure_->SetRun(PlotRun{});
    return;
  }
  setWindowTitle(Q(run.Title));
  runName_ = run.Name;
  // Matches the choice box, which stands at its first entry after being refilled.
  figure_->SetBase(0);
  if (comparing_ && width() < kComparedWidth) {
    // Room for the runs' statistics beside the plots, as far as the screen allows.
    const QScreen* s = screen();
    // The widest the inside of the window can be with its left edge where it is. Example: the
    // screen ends at 1919, the frame starts at 700 and is 2 pixels wider than its inside, so 1919
    // - 700 - 2 = 1217.
    const int room = s != nullptr ? s->availableGeometry().right() - frameGeometry().left() -
                                        (frameGeometry().width() - width())
                                  : kComparedWidth;
    // Never makes the window narrower: at 820 wide with room for 1217 it becomes 1217, but with
    // room for 417 it stays at 820.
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

// The way by which zooming, panning and paging change the view. The figure decides whether
// anything changed; only then does the wait for the report to `onViewChanged` start again.
void QtPlotsWindow::SetView(double t0, double t1) {
  if (figure_->SetView(t0, t1) && figure_->HasRun()) {
    viewSettled_->start();
  }
}

// Reports the range in view to the owner, either when the timer runs out or at once when called
// directly. Stopping the timer first keeps a waiting report from following with the same range.
void QtPlotsWindow::FlushView() {
  viewSettled_->stop();
  if (figure_->HasRun() && onViewChanged) {
    onViewChanged(figure_->ViewStart(), figure_->ViewEnd());
  }
}

namespace {

// Shows `table` in `widget` as it is given: its columns and titles, group headings in bold and
// notes across the table, figures aligned right.
void FillTable(QTableWidget& widget, const DisplayTable& table) {
  // Spans belong to the view and not to its rows: left in place, those of the former table would
  // merge cells of the new one.
  widget.clearSpans();
  widget.setRowCount(0);
  widget.setColumnCount(static_cast<int>(table.Columns.size()));
  QStringList titles;
  for (const TableColumn& c : table.Columns) {
    titles << Q(c.Title);
  }
  widget.setHorizontalHeaderLabels(titles);
  widget.horizontalHeader()->setVisible(table.Header);
  widget.setRowCount(static_cast<int>(table.Rows.size()));
  QFont bold = widget.font();
  bold.setBold(true);
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const TableRow& row = table.Rows[i];
    const int r = static_cast<int>(i);
    // A heading or a note uses only its first cell, which goes into column 0 and is stretched over
    // the row. A row without cells gives an empty line.
    if (row.Type != TableRow::Kind::Cells) {
      auto* item = new QTableWidgetItem(Q(row.Cells.empty() ? std::string() : row.Cells.front()));
      if (row.Type == TableRow::Kind::Heading) {
        item->setFont(bold);
      } else {
        // A note may be longer than the table is wide; its tooltip shows it in full.
        item->setToolTip(item->text());
      }
      widget.setItem(r, 0, item);
      // A span of a single cell is no span, and Qt warns when asked for one.
      if (widget.columnCount() > 1) {
        widget.setSpan(r, 0, 1, widget.columnCount());
      }
      continue;
    }
    // Stops at the shorter of the two: cells beyond the last column are dropped, and a short row
    // leaves the rest of its cells empty.
    for (std::size_t k = 0; k < row.Cells.size() && k < table.Columns.size(); ++k) {
      auto* item = new QTableWidgetItem(Q(row.Cells[k]));
      if (table.Columns[k].Right) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      widget.setItem(r, static_cast<int>(k), item);
    }
  }
}

}  // namespace

// The owner's way to choose the base. With the signal blocked `onBaseChosen` is not called, so an
// owner that answers that callback by calling this does not start a loop.
void QtPlotsWindow::SetBase(std::size_t index) {
  {
    // Setting the choice is no choice of the user's.
    const QSignalBlocker quiet(baseChoice_);
    baseChoice_->setCurrentIndex(static_cast<int>(index));
  }
  figure_->SetBase(index);
}

// The copy comes first because `FitPanel`, Copy and Save as CSV read `panel_`. Fitting comes last,
// as it measures the filled table.
void QtPlotsWindow::SetStatsPanel(const DisplayTable& panel) {
  panel_ = panel;
  FillTable(*statsTable_, panel_);
  FitPanel();
}

// Sets the least width of the statistics table, which the splitter respects. A table with a header
// is held to a limit and scrolls sideways; one without is given the full width of its columns.
void QtPlotsWindow::FitPanel() {
  if (panel_.Header) {
    // The plots keep most of the width: the table shows about the base and one other run and
    // scrolls sideways to the rest.
    statsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    statsTable_->resizeColumnsToContents();
    // Columns 620 pixels wide in all ask for 400, columns of 250 ask for 250. The frame and the
    // vertical scroll bar come on top, so that they take nothing from the columns.
    statsTable_->setMinimumWidth(
        std::min(statsTable_->horizontalHeader()->length(), kComparedPanelWidth) +
        2 * statsTable_->frameWidth() + statsTable_->verticalScrollBar()->sizeHint().width());
    return;
  }
  statsTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int columns = statsTable_->columnCount();
  // The last column is left out because it stretches to fill the table: its present width says
  // nothing about its text, which is measured below.
  for (int c = 0; c + 1 < columns; ++c) {
    statsTable_->resizeColumnToContents(c);
  }
  // The panel never gets narrower than its columns: no unit is cut off.
  int last = 0;
  for (const TableRow& row : panel_.Rows) {
    // Headings and notes span the table and are passed over; a long note would otherwise force the
    // whole panel to its length.
    if (row.Type == TableRow::Kind::Cells && static_cast<int>(row.Cells.size()) == columns &&
        columns > 0) {
      last = std::max(last, statsTable_->fontMetrics().horizontalAdvance(Q(row.Cells.back())));
    }
  }
  constexpr int kCellPadding = 12;  // the style's margins either side of a cell's text
  int width = last + kCellPadding + 2 * statsTable_->frameWidth() +
              statsTable_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c + 1 < columns; ++c) {
    width += statsTable_->columnWidth(c);
  }
  statsTable_->setMinimumWidth(width);
}

// Spreads one set of impacts over the table, the peaks plot and the marks on the curves.
// `impacts_` is kept because clicks in the table and on the peaks look up their steps in it.
void QtPlotsWindow::SetImpacts(const ImpactsView& impacts) {
  impacts_ = impacts;
  impactsTitle_->setText(Q(impacts_.ListTitle));
  FillTable(*impactTable_, impacts_.List);
  PlotPeaks(*peaks_, impacts_.Highest);
  // With the marks switched off an empty list is passed, which leaves no impact to mark.
  figure_->MarkHighestFirst(impacts_.Marks ? impacts_.Highest : std::vector<Impact>{});
  peaksTitle_->setText(Q(impacts_.PeaksTitle));
  QueueReplot(*peaks_);
  // Queued, so that several changes made in one turn of the event loop are drawn once.
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtPlotsWindow::SetSpectra(const SpectraView& view) {
  const QString title = Q(view.Title);
  if (view.Spectra) {
    // The spectra, title and lines are captured by value: the drawing may wait until the tab is
    // opened, long after `view` has gone.
    DrawSpectra([this, s = *view.Spectra, title, lines = view.Lines] {
      spectra_->SetSpectra(s, title, lines);
    });
    return;
  }
  std::string text;
  // Without spectra the lines become one text with a space between them: "a" and "b" give "a b".
  for (const std::string& line : view.Lines) {
    text += (text.empty() ? "" : " ") + line;
  }
  DrawSpectra([this, title, line = Q(text)] { spectra_->ShowNone(title, line); });
}

// Draws now if the spectra tab is open, otherwise keeps the drawing for when it is. Only the
// latest is kept, so a range changed ten times behind another tab costs one drawing.
void QtPlotsWindow::DrawSpectra(std::function<void()> draw) {
  if (tabs_->currentWidget() == spectraPlot_) {
    spectraToDraw_ = nullptr;
    draw();
  } else {
    spectraToDraw_ = std::move(draw);
  }
}

void QtPlotsWindow::PointSpectraAt(int i, double x) {
  spectra_->SetCursor(spectra_->FrequencyAt(i, x));
}

// `jt` is an index into the run's times. A negative one, or one past the end, still goes to the
// figure but never moves the view.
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
    // Set again because the view has moved since the first call.
    figure_->SetCursor(jt);
  }
}

// `factor` scales the range about its middle. With 2 to 6 s in view, 0.5 gives 3 to 5 s and 2
// gives 0 to 8 s; if the run is only 7 s long, the latter shows the whole run instead.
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

// `pages` is a fraction of the range in view, positive towards later times: 0.1 moves 2 to 4 s on
// to 2.2 to 4.2 s.
void QtPlotsWindow::PanView(double pages) {
  if (!figure_->HasRun()) {
    return;
  }
  const double dt = pages * (figure_->ViewEnd() - figure_->ViewStart());
  SetView(figure_->ViewStart() + dt, figure_->ViewEnd() + dt);
}

void QtPlotsWindow::ClickPeaks(QMouseEvent* event) {
  // Handled before the test of `onSeekStep`, so the menu opens even when no seeking is set up.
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
  // The search starts from the limit, so one comparison finds the nearest peak and also rejects
  // those too far away. A peak exactly 8 pixels off is not taken.
  double best = 8.0 * 8.0;  // pixels squared
  double peakG = 0;
  bool found = false;
  for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
    // Distances are taken on the screen, since the two axes have different units and scales.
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
  // Equal peaks stand in time order: the first is the earliest.
  for (const Impact& impact : impacts_.Highest) {
    // An exact comparison of doubles: it relies on the graph holding the peak just as the impact
    // does. A rounded key would match no impact, and the click would do nothing.
    if (impact.PeakG == peakG) {
      onSeekStep(impact.Step);
      return;
    }
  }
}

void QtPlotsWindow::SaveTableCsv(const DisplayTable& table, const QString& what) {
  QString name = QFileDialog::getSaveFileName(this, "Save as CSV", DefaultFileName(what, "csv"),
                                              "CSV table (*.csv)");
  if (name.isEmpty()) {
    return;
  }
  // Only a name without any suffix gets one: "table" becomes "table.csv", while "table.txt" stays
  // as typed.
  if (QFileInfo(name).suffix().isEmpty()) {
    name += ".csv";
  }
  // The result holds a reason only when writing failed, and the user is shown it.
  if (const auto why = WriteFileWhole(name.toStdString(), TableCsv(table))) {
    QMessageBox::warning(this, "VRDView2", "Cannot save the table as " + name + ": " + Q(*why));
  }
}

// Run "A12" with "peaks" and "csv" gives "A12-peaks.csv". Without a run the name is "plots.csv"
// whatever `what` says.
QString QtPlotsWindow::DefaultFileName(const QString& what, const QString& suffix) const {
  const QString base = runName_.empty() ? QString("plots") : Q(runName_) + "-" + what;
  return base + "." + suffix;
}

// Asks for the size and then for the file; cancelling either one saves nothing.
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
    // The range must be set before the value: a spin box starts with a maximum of 99 and would cut
    // a width of 540 down to that. A plot smaller than 100 pixels starts at 100.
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
  // The boxes can still be read, as the dialog is closed but lives until the end of this function.
  const QSize size(width->value(), height->value());
  // The main plot is saved through its figure, the other plots directly.
  const bool saved =
      plot == plot_ ? SaveAs(name, size) : SavePlot(*plot, name, windowTitle(), size);
  if (!saved) {
    QMessageBox::warning(this, "VRDView2", "Cannot save the " + what + " as " + name);
  }
}

// Notes where the press was and which range was in view, for any button: `Move` pans from these
// values, and `Release` uses the point to tell a click from a drag.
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
  // Seeking starts only inside a lane. A press on the axes or margins begins no drag, so moving on
  // from there does nothing.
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
    // At least 1, because it is divided by below and a lane not laid out yet may have no width.
    const int width = std::max(figure_->LaneRect(0)->width(), 1);
    // The curves follow the mouse: with 2 to 6 s in view on 400 pixels, a drag of 100 pixels to
    // the right gives -1 s and so 1 to 5 s. Counting from the press and not from the last move
    // keeps rounding from adding up.
    const double dt =
        -(event->position().toPoint().x() - pressAt_.x()) * (pressT1_ - pressT0_) / width;
    SetView(pressT0_ + dt, pressT1_ + dt);
  }
}

void QtPlotsWindow::Release(QMouseEvent* event) {
  // The distance is the sum of both directions: 2 across and 1 down is 3 and still a click, 2 and
  // 2 is 4 and a drag.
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
  // Qt gives the turn in eighths of a degree, 120 to a notch of a common wheel. Finer wheels and
  // touchpads yield fractions of a notch, which work here too.
  const double sideways = event->angleDelta().x() / 120.0;
  if (sideways != 0 || shift) {
    const double notches = sideways != 0 ? sideways : event->angleDelta().y() / 120.0;
    // The minus makes a turn upwards go to earlier times: one notch moves the view back by a tenth
    // of its width.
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
  // Example: 0 to 10 s in view, the mouse at 4 s, one notch. The range becomes 4 - 3.2 = 0.8 to 4
  // + 4.8 = 8.8 s, and 4 s is still at 40% of the width.
  double t0 = tm - (tm - figure_->ViewStart()) * factor;
  double t1 = tm + (figure_->ViewEnd() - tm) * factor;
  // No further out than the whole run.
  const std::span<const double> times = figure_->Run().Times;
  // The lower limit keeps a run of a single step from giving a range of no width.
  const double whole = std::max(times.back() - times.front(), kNarrowestSpan);
  if (t1 - t0 > whole) {
    // Both sides shrink by the same ratio, so the time under the mouse keeps its place here as
    // well.
    const double shrink = whole / (t1 - t0);
    t0 = tm - (tm - t0) * shrink;
    t1 = tm + (t1 - tm) * shrink;
  }
  SetView(t0, t1);
}

// `at` is in screen coordinates. `plot` is captured by reference in the handlers, so it must
// outlive the menu, which is closed when this returns.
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
    // `f` is captured by value because it is the loop's variable; its pointers lead to string
    // literals, which last as long as the program.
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

// Saves the main plot through the figure, with the window's title, which `SetRun` takes from the
// run.
bool QtPlotsWindow::SaveAs(const QString& path, QSize size) {
  return figure_->Save(path, size, windowTitle());
}

bool QtPlotsWindow::SaveSpectraAs(const QString& path) {
  return SavePlot(*spectraPlot_, path, windowTitle() + ": spectra");
}

}  // namespace vrd::platform
