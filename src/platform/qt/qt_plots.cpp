// The plots window on QCustomPlot; see qt_plots.h.
#include "platform/qt/qt_plots.h"

#include <qcustomplot.h>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numbers.h"

namespace vrd::platform {

namespace {

const char* const kPlotsGeometryKey = "plots/geometry";
const char* const kPlotsOpenKey = "plots/open";

constexpr int kDefaultWidth = 820;
constexpr int kDefaultHeight = 620;
// A wheel notch shows this fraction of the time range around the mouse.
constexpr double kZoomPerNotch = 0.8;
// The narrowest time range shown, s: far below any time step of a run, far above the
// resolution of a double near the end of a long run.
constexpr double kNarrowestSpan = 1e-6;
// A right-button press that moves less than this (pixels) is a click: the context menu.
constexpr int kClickSlop = 4;
// The view has settled when it has not changed for this long (ms): the statistics of the
// range are computed once per zoom or pan, not for every wheel notch or drag step.
constexpr int kViewSettleMs = 150;
// Width of the statistics side panel, pixels.
constexpr int kPanelWidth = 280;

const QColor kImpactColour(40, 40, 40);
const QColor kTenthColour(230, 120, 0);

const std::array<QColor, kPlotCurves> kCurveColours{QColor(0, 90, 170), QColor(0, 130, 60),
                                                    QColor(170, 80, 0), QColor(150, 0, 120)};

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
    : QWidget(mainWindow), video_(videoWindow) {
  setWindowTitle("Plots");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumSize(360, 320);
  resize(kDefaultWidth, kDefaultHeight);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PlotsTabs");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  auto* split = new QSplitter(Qt::Horizontal);
  plot_ = new QCustomPlot(split);
  plot_->setObjectName("PlotArea");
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
  statsTable_->setSelectionMode(QAbstractItemView::NoSelection);
  panelLayout->addWidget(new QLabel("Statistics of the range shown"));
  panelLayout->addWidget(statsTable_, 3);
  panelLayout->addWidget(new QLabel("Highest impacts (click to go there)"));
  panelLayout->addWidget(impactTable_, 2);
  split->addWidget(plot_);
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

  peaks_ = new QCustomPlot();
  peaks_->setObjectName("PeaksPlot");
  tabs_->addTab(peaks_, "Peaks");
  {
    QCPAxis* x = peaks_->xAxis;
    QCPAxis* y = peaks_->yAxis;
    x->setLabel("Impact peak (g)");
    y->setLabel("Probability of exceedance");
    y->setScaleType(QCPAxis::stLogarithmic);
    y->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    y->setNumberFormat("eb");
    y->setNumberPrecision(0);
    QCPGraph* measured = peaks_->addGraph();
    measured->setName("Impact peaks");
    measured->setLineStyle(QCPGraph::lsNone);
    measured->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kImpactColour, 5));
    QCPGraph* rayleigh = peaks_->addGraph();
    rayleigh->setName("Rayleigh, same RMS");
    rayleigh->setPen(QPen(QColor(0, 90, 170), 1.5));
    peaks_->legend->setVisible(true);
    peaks_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
  }
  viewSettled_ = new QTimer(this);
  viewSettled_->setSingleShot(true);
  viewSettled_->setInterval(kViewSettleMs);
  connect(viewSettled_, &QTimer::timeout, this, [this] { FlushView(); });
  // One polyline call a curve: the "fast" hint would draw every segment with a call of its own.
  plot_->setPlottingHint(QCP::phFastPolylines, false);
  // Smoothing every line costs more than all else of a redraw; the curves are one pixel column
  // per point anyway.
  plot_->setNotAntialiasedElements(QCP::aeAll);
  plot_->setNoAntialiasingOnDrag(true);

  plot_->plotLayout()->clear();
  QFont titleFont = font();
  titleFont.setBold(true);
  title_ = new QCPTextElement(plot_, "Plots", titleFont);
  plot_->plotLayout()->addElement(0, 0, title_);

  // The cursor is drawn on a buffered layer of its own above everything: moving it replots that
  // layer only, never the curves.
  // The layers below (the overlay included, which this window does not use) share one buffer:
  // every buffer is cleared and blended onto the window on each redraw.
  plot_->layer("overlay")->setMode(QCPLayer::lmLogical);
  plot_->addLayer("cursor", plot_->layer(plot_->layerCount() - 1), QCustomPlot::limAbove);
  cursorLayer_ = plot_->layer("cursor");
  cursorLayer_->setMode(QCPLayer::lmBuffered);

  auto* margins = new QCPMarginGroup(plot_);
  const std::array<const char*, kPlotCurves> axisNames{"Speed (kt)", "Heave (ft)", "Pitch (deg)",
                                                       "Vert. accel. (g)"};
  for (int i = 0; i < kPlotCurves; ++i) {
    Lane& lane = lanes_[static_cast<std::size_t>(i)];
    lane.rect = new QCPAxisRect(plot_);
    plot_->plotLayout()->addElement(i + 1, 0, lane.rect);
    lane.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    QCPAxis* x = lane.rect->axis(QCPAxis::atBottom);
    QCPAxis* y = lane.rect->axis(QCPAxis::atLeft);
    y->setLabel(axisNames[static_cast<std::size_t>(i)]);
    const bool bottom = i == kPlotCurves - 1;
    x->setTickLabels(bottom);
    if (bottom) {
      x->setLabel("Time (s)");
    }
    // Solid grid lines: dotted ones cost the raster engine a dash pattern per line.
    for (QCPAxis* a : {x, y}) {
      a->grid()->setPen(QPen(QColor(222, 222, 222), 0, Qt::SolidLine));
    }
    lane.graph = plot_->addGraph(x, y);
    lane.graph->setPen(QPen(kCurveColours[static_cast<std::size_t>(i)], 1));
    lane.graph->setAdaptiveSampling(false);  // the curve comes reduced per pixel column
    if (i == kPlotCurves - 1) {
      // The impacts' peaks over the acceleration, the highest tenth in a mark of its own.
      impactMarks_ = plot_->addGraph(x, y);
      impactMarks_->setLineStyle(QCPGraph::lsNone);
      impactMarks_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kImpactColour, 5));
      tenthMarks_ = plot_->addGraph(x, y);
      tenthMarks_->setLineStyle(QCPGraph::lsNone);
      tenthMarks_->setScatterStyle(
          QCPScatterStyle(QCPScatterStyle::ssTriangle, QPen(kTenthColour, 2), Qt::NoBrush, 9));
    }

    lane.cursor = new QCPItemStraightLine(plot_);
    lane.cursor->setLayer(cursorLayer_);
    lane.cursor->setClipAxisRect(lane.rect);
    lane.cursor->setPen(QPen(QColor(200, 0, 0), 1));
    for (QCPItemPosition* p : {lane.cursor->point1, lane.cursor->point2}) {
      p->setAxes(x, y);
    }
    lane.value = new QCPItemText(plot_);
    lane.value->setLayer(cursorLayer_);
    lane.value->setClipAxisRect(lane.rect);
    lane.value->position->setAxes(x, y);
    lane.value->position->setAxisRect(lane.rect);
    lane.value->position->setTypeX(QCPItemPosition::ptPlotCoords);
    lane.value->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    lane.value->setBrush(QColor(255, 255, 255, 220));
    lane.value->setPadding(QMargins(4, 1, 4, 1));
    lane.value->setColor(kCurveColours[static_cast<std::size_t>(i)]);
  }
  // The current time and step, at the foot of the last plot.
  Lane& last = lanes_.back();
  timeText_ = new QCPItemText(plot_);
  timeText_->setLayer(cursorLayer_);
  timeText_->setClipAxisRect(last.rect);
  timeText_->position->setAxes(last.rect->axis(QCPAxis::atBottom),
                               last.rect->axis(QCPAxis::atLeft));
  timeText_->position->setAxisRect(last.rect);
  timeText_->position->setTypeX(QCPItemPosition::ptPlotCoords);
  timeText_->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
  timeText_->setBrush(QColor(255, 255, 255, 220));
  timeText_->setPadding(QMargins(4, 1, 4, 1));
  timeText_->setColor(QColor(200, 0, 0));

  connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { Press(e); });
  connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { Move(e); });
  connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { Release(e); });
  connect(plot_, &QCustomPlot::mouseWheel, this, [this](QWheelEvent* e) { Wheel(e); });
  connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { ShowWholeRun(); });
  SetRun(PlotRun{});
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
  const QWidget* main = parentWidget();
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
  const QWidget* main = parentWidget();
  return (main != nullptr && own.intersects(FrameOf(main))) ||
         (video_ != nullptr && video_->isVisible() && own.intersects(FrameOf(video_)));
}

void QtPlotsWindow::PlaceClear() {
  const QWidget* main = parentWidget();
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
  run_ = run;
  cursorJT_ = -1;
  if (run_.Curves == nullptr || run_.Times.empty()) {
    run_ = PlotRun{};
    viewSettled_->stop();
    SetStats(RunStats{});
    setWindowTitle("Plots");
    title_->setText("Plots: no run loaded");
    for (Lane& lane : lanes_) {
      lane.graph->data()->clear();
    }
    t0_ = 0;
    t1_ = 1;
    Redraw();
    return;
  }
  setWindowTitle(Q(run_.Title));
  title_->setText(Q(run_.Title));
  ShowWholeRun();
}

void QtPlotsWindow::ShowWholeRun() {
  if (run_.Curves == nullptr) {
    return;
  }
  const double first = run_.Times.front();
  double last = run_.Times.back();
  if (!(last > first)) {
    last = first + 1;  // a run of one step: a second around it
  }
  SetView(first, last);
}

void QtPlotsWindow::SetView(double t0, double t1) {
  if (!std::isfinite(t0) || !std::isfinite(t1)) {
    return;
  }
  if (t1 - t0 < kNarrowestSpan) {
    const double mid = (t0 + t1) / 2;
    t0 = mid - kNarrowestSpan / 2;
    t1 = mid + kNarrowestSpan / 2;
  }
  t0_ = t0;
  t1_ = t1;
  Redraw();
  if (run_.Curves != nullptr) {
    viewSettled_->start();
  }
}

void QtPlotsWindow::FlushView() {
  viewSettled_->stop();
  if (run_.Curves != nullptr && onViewChanged) {
    onViewChanged(t0_, t1_);
  }
}

void QtPlotsWindow::SetStats(const RunStats& stats) {
  stats_ = stats;
  listed_ = HighestImpacts(stats_.Impacts, kListedImpacts);
  FillStatsPanel();
  FillImpactList();
  MarkImpacts();
  PlotPeaks();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtPlotsWindow::FillStatsPanel() {
  const auto rows = StatsTable(stats_);
  statsTable_->setRowCount(0);
  std::string group;
  QFont bold = statsTable_->font();
  bold.setBold(true);
  for (const StatsRow& row : rows) {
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
    auto* value = new QTableWidgetItem(Q(row.Value));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statsTable_->setItem(r, 1, value);
    statsTable_->setItem(r, 2, new QTableWidgetItem(Q(row.Unit)));
  }
  statsTable_->resizeColumnToContents(0);
  statsTable_->resizeColumnToContents(1);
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

void QtPlotsWindow::MarkImpacts() {
  const auto& peaks = stats_.Impacts.Peaks;
  QVector<double> t;
  QVector<double> g;
  t.reserve(static_cast<int>(peaks.size()));
  g.reserve(static_cast<int>(peaks.size()));
  for (const Impact& i : peaks) {
    t.push_back(i.T);
    g.push_back(i.PeakG);
  }
  impactMarks_->setData(t, g, true);
  // The highest floor(N/10), the impacts A1/10 averages.
  const auto tenth = HighestImpacts(stats_.Impacts, peaks.size() / 10);
  QVector<double> tt;
  QVector<double> tg;
  for (const Impact& i : tenth) {
    tt.push_back(i.T);
    tg.push_back(i.PeakG);
  }
  tenthMarks_->setData(tt, tg);
}

void QtPlotsWindow::PlotPeaks() {
  const auto exceedance = PeakExceedance(stats_.Impacts);
  QVector<double> x;
  QVector<double> p;
  for (const Exceedance& e : exceedance) {
    x.push_back(e.PeakG);
    p.push_back(e.Probability);
  }
  peaks_->graph(0)->setData(x, p);
  QVector<double> rx;
  QVector<double> rp;
  const std::optional<double> rms = PeakRms(stats_.Impacts);
  const double highest = exceedance.empty() ? 1.0 : std::max(exceedance.front().PeakG, 1e-6);
  // The lowest probability shown: a tenth of that of the highest peak.
  const double floor = exceedance.empty() ? 1e-3 : 0.1 / static_cast<double>(exceedance.size());
  if (rms && *rms > 0) {
    constexpr int kPoints = 200;
    const double reach = std::max(highest * 1.2, *rms * std::sqrt(std::log(1.0 / floor)));
    for (int k = 0; k <= kPoints; ++k) {
      const double g = reach * k / kPoints;
      rx.push_back(g);
      rp.push_back(RayleighExceedance(g, *rms));
    }
    peaks_->xAxis->setRange(0, reach);
  } else {
    peaks_->xAxis->setRange(0, highest * 1.2);
  }
  peaks_->graph(1)->setData(rx, rp);
  peaks_->yAxis->setRange(floor, 1.5);
  peaks_->replot(QCustomPlot::rpQueuedReplot);
}

void QtPlotsWindow::Redraw() {
  if (run_.Curves != nullptr) {
    // As many columns as the plots are wide in pixels (all four are as wide).
    const int width = lanes_[0].rect->width();
    const int columns = std::max(width > 1 ? width : plot_->width(), 1);
    const auto begin = ColumnSteps(run_.Times, t0_, t1_, columns);
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
      const PlotCurve& curve = (*run_.Curves)[i];
      ReduceToColumns(curve.Pyramid, run_.Times, begin, t0_, t1_, reduced_);
      lanes_[i].graph->setData(QVector<double>(reduced_.T.begin(), reduced_.T.end()),
                               QVector<double>(reduced_.V.begin(), reduced_.V.end()), true);
      // The vertical axis spans what is in view: the extremes of the visible steps.
      double lo = std::numeric_limits<double>::infinity();
      double hi = -std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < reduced_.T.size(); ++k) {
        const double v = reduced_.V[k];
        if (reduced_.T[k] >= t0_ && reduced_.T[k] <= t1_ && std::isfinite(v)) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      if (!(lo <= hi)) {
        lo = -1;
        hi = 1;
      }
      // A flat curve gets a band around its value; otherwise a margin of 6 % each side.
      const double pad = hi > lo ? (hi - lo) * 0.06 : std::max(std::abs(lo) * 0.1, 0.5);
      lanes_[i].rect->axis(QCPAxis::atLeft)->setRange(lo - pad, hi + pad);
      lanes_[i].rect->axis(QCPAxis::atBottom)->setRange(t0_, t1_);
    }
  }
  PlaceCursor();
  plot_->replot(QCustomPlot::rpImmediateRefresh);
}

void QtPlotsWindow::SetCursor(std::int64_t jt) {
  cursorJT_ = jt;
  PlaceCursor();
  cursorLayer_->replot();
}

void QtPlotsWindow::PlaceCursor() {
  const bool shown = run_.Curves != nullptr && cursorJT_ >= 0 &&
                     cursorJT_ < static_cast<std::int64_t>(run_.Times.size());
  for (Lane& lane : lanes_) {
    lane.cursor->setVisible(shown);
    lane.value->setVisible(shown);
  }
  timeText_->setVisible(shown);
  if (!shown) {
    return;
  }
  const auto j = static_cast<std::size_t>(cursorJT_);
  const double t = run_.Times[j];
  // The labels stand on the side of the cursor with more room.
  const bool leftOfCursor = t > (t0_ + t1_) / 2;
  const Qt::Alignment side = leftOfCursor ? Qt::AlignRight : Qt::AlignLeft;
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = lanes_[i];
    const PlotCurve& curve = (*run_.Curves)[i];
    lane.cursor->point1->setCoords(t, 0);
    lane.cursor->point2->setCoords(t, 1);
    const float v = curve.Pyramid.Values[j];  // the step's own value
    lane.value->setText(Q(curve.Name + " " +
                          (std::isnan(v) ? std::string("(none)") : FormatFixed(v, 0, 3)) + " " +
                          curve.Unit));
    lane.value->setPositionAlignment(side | Qt::AlignTop);
    lane.value->position->setCoords(t, 0.02);
  }
  timeText_->setText(Q("_T = " + FormatFixed(t, 0, 3) + " s   _JT = " + std::to_string(cursorJT_)));
  timeText_->setPositionAlignment(side | Qt::AlignBottom);
  timeText_->position->setCoords(t, 0.98);
}

std::string QtPlotsWindow::CursorText(int i) const {
  const Lane& lane = lanes_.at(static_cast<std::size_t>(i));
  return lane.value->visible() ? lane.value->text().toStdString() : std::string();
}

std::string QtPlotsWindow::CursorTimeText() const {
  return timeText_->visible() ? timeText_->text().toStdString() : std::string();
}

double QtPlotsWindow::TimeAt(double x) const {
  return lanes_[0].rect->axis(QCPAxis::atBottom)->pixelToCoord(x);
}

void QtPlotsWindow::Press(QMouseEvent* event) {
  pressAt_ = event->position().toPoint();
  pressT0_ = t0_;
  pressT1_ = t1_;
  rightPress_ = event->button() == Qt::RightButton;
  if (rightPress_ ||
      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) != 0)) {
    drag_ = Drag::Pan;
    return;
  }
  if (event->button() != Qt::LeftButton || run_.Curves == nullptr) {
    return;
  }
  for (const Lane& lane : lanes_) {
    if (lane.rect->rect().contains(event->position().toPoint())) {
      drag_ = Drag::Seek;
      if (onSeekTime) {
        onSeekTime(TimeAt(event->position().x()));
      }
      return;
    }
  }
}

void QtPlotsWindow::Move(QMouseEvent* event) {
  if (drag_ == Drag::Seek && onSeekTime) {
    // Dragging beyond the plots holds the cursor at their edge.
    const QRect r = lanes_[0].rect->rect();
    onSeekTime(TimeAt(std::clamp(event->position().x(), static_cast<double>(r.left()),
                                 static_cast<double>(r.right()))));
  } else if (drag_ == Drag::Pan && run_.Curves != nullptr) {
    const int width = std::max(lanes_[0].rect->width(), 1);
    const double dt =
        -(event->position().toPoint().x() - pressAt_.x()) * (pressT1_ - pressT0_) / width;
    SetView(pressT0_ + dt, pressT1_ + dt);
  }
}

void QtPlotsWindow::Release(QMouseEvent* event) {
  const bool click = (event->position().toPoint() - pressAt_).manhattanLength() < kClickSlop;
  if (rightPress_ && event->button() == Qt::RightButton && click) {
    ShowContextMenu(event->globalPosition().toPoint());
  }
  drag_ = Drag::None;
  rightPress_ = false;
}

void QtPlotsWindow::Wheel(QWheelEvent* event) {
  if (run_.Curves == nullptr) {
    return;
  }
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) {
    return;
  }
  // Zoom about the time under the mouse, which stays where it is on the screen.
  const double factor = std::pow(kZoomPerNotch, notches);
  const double tm = TimeAt(event->position().x());
  double t0 = tm - (tm - t0_) * factor;
  double t1 = tm + (t1_ - tm) * factor;
  // No further out than the whole run.
  const double whole = std::max(run_.Times.back() - run_.Times.front(), kNarrowestSpan);
  if (t1 - t0 > whole) {
    const double shrink = whole / (t1 - t0);
    t0 = tm - (tm - t0) * shrink;
    t1 = tm + (t1 - tm) * shrink;
  }
  SetView(t0, t1);
}

void QtPlotsWindow::ShowContextMenu(const QPoint& at) {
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
  for (const auto& f : formats) {
    QAction* action = menu.addAction(f.text);
    action->setObjectName(QString("SaveAs") + f.suffix);
    connect(action, &QAction::triggered, this, [this, f] {
      QString name =
          QFileDialog::getSaveFileName(this, "Save Plots", QString("plots.") + f.suffix, f.filter);
      if (name.isEmpty()) {
        return;
      }
      if (QFileInfo(name).suffix().isEmpty()) {
        name += QString(".") + f.suffix;
      }
      if (!SaveAs(name)) {
        QMessageBox::warning(this, "VRDView2", "Cannot save the plots as " + name);
      }
    });
  }
  menu.exec(at);
}

bool QtPlotsWindow::SaveAs(const QString& path) {
  const int w = plot_->width();
  const int h = plot_->height();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "png") {
    return plot_->savePng(path, w, h);
  }
  if (suffix == "pdf") {
    return plot_->savePdf(path, w, h);
  }
  if (suffix == "svg") {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle(windowTitle());
    QCPPainter painter;
    if (!painter.begin(&svg)) {
      return false;
    }
    plot_->toPainter(&painter, w, h);
    painter.end();
    return QFileInfo(path).size() > 0;
  }
  return false;
}

}  // namespace vrd::platform
