// The plots of a run on a QCustomPlot; see plot_figure.h.
#include "export/qt/plot_figure.h"

#include <qcustomplot.h>
#include <QFileInfo>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/numbers.h"

namespace vrd {

namespace {

const QColor kImpactColour(40, 40, 40);
const QColor kTenthColour(230, 120, 0);

const std::array<QColor, kPlotCurves> kCurveColours{QColor(0, 90, 170), QColor(0, 130, 60),
                                                    QColor(170, 80, 0), QColor(150, 0, 120)};

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

PlotFigure::PlotFigure(QCustomPlot& plot) : plot_(plot) {
  // One polyline call a curve: the "fast" hint would draw every segment with a call of its own.
  plot_.setPlottingHint(QCP::phFastPolylines, false);
  // Smoothing every line costs more than all else of a redraw; the curves are one pixel column
  // per point anyway.
  plot_.setNotAntialiasedElements(QCP::aeAll);
  plot_.setNoAntialiasingOnDrag(true);

  plot_.plotLayout()->clear();
  QFont titleFont = plot_.font();
  titleFont.setBold(true);
  title_ = new QCPTextElement(&plot_, "Plots", titleFont);
  plot_.plotLayout()->addElement(0, 0, title_);

  // The cursor is drawn on a buffered layer of its own above everything: moving it replots that
  // layer only, never the curves.
  // The layers below (the overlay included, which the figure does not use) share one buffer:
  // every buffer is cleared and blended onto the widget on each redraw.
  plot_.layer("overlay")->setMode(QCPLayer::lmLogical);
  plot_.addLayer("cursor", plot_.layer(plot_.layerCount() - 1), QCustomPlot::limAbove);
  cursorLayer_ = plot_.layer("cursor");
  cursorLayer_->setMode(QCPLayer::lmBuffered);

  auto* margins = new QCPMarginGroup(&plot_);
  const std::array<const char*, kPlotCurves> axisNames{"Speed (kt)", "Heave (ft)", "Pitch (deg)",
                                                       "Vert. accel. (g)"};
  for (int i = 0; i < kPlotCurves; ++i) {
    Lane& lane = lanes_[static_cast<std::size_t>(i)];
    lane.rect = new QCPAxisRect(&plot_);
    plot_.plotLayout()->addElement(i + 1, 0, lane.rect);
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
    lane.graph = plot_.addGraph(x, y);
    lane.graph->setPen(QPen(kCurveColours[static_cast<std::size_t>(i)], 1));
    lane.graph->setAdaptiveSampling(false);  // the curve comes reduced per pixel column
    if (i == kPlotCurves - 1) {
      // The impacts' peaks over the acceleration, the highest tenth in a mark of its own.
      impactMarks_ = plot_.addGraph(x, y);
      impactMarks_->setLineStyle(QCPGraph::lsNone);
      impactMarks_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kImpactColour, 5));
      tenthMarks_ = plot_.addGraph(x, y);
      tenthMarks_->setLineStyle(QCPGraph::lsNone);
      tenthMarks_->setScatterStyle(
          QCPScatterStyle(QCPScatterStyle::ssTriangle, QPen(kTenthColour, 2), Qt::NoBrush, 9));
    }

    lane.cursor = new QCPItemStraightLine(&plot_);
    lane.cursor->setLayer(cursorLayer_);
    lane.cursor->setClipAxisRect(lane.rect);
    lane.cursor->setPen(QPen(QColor(200, 0, 0), 1));
    for (QCPItemPosition* p : {lane.cursor->point1, lane.cursor->point2}) {
      p->setAxes(x, y);
    }
    lane.value = new QCPItemText(&plot_);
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
  // The current time and step, at the foot of the last lane.
  Lane& last = lanes_.back();
  timeText_ = new QCPItemText(&plot_);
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
  SetRun(PlotRun{});
}

bool PlotFigure::SetRun(const PlotRun& run) {
  cursorJT_ = -1;
  if (!HasSteps(run)) {
    run_ = PlotRun{};
    title_->setText("Plots: no run loaded");
    for (Lane& lane : lanes_) {
      lane.graph->data()->clear();
    }
    t0_ = 0;
    t1_ = 1;
    Redraw();
    return false;
  }
  const bool wholeInView = HasRun() && t0_ <= run_.Times.front() && t1_ >= run_.Times.back();
  const double t0 = t0_;
  const double t1 = t1_;
  run_ = run;
  title_->setText(Q(run_.Title));
  if (run.Grown && !wholeInView) {
    return SetView(t0, t1);
  }
  return ShowWholeRun();
}

bool PlotFigure::ShowWholeRun() {
  if (!HasRun()) {
    return false;
  }
  const double first = run_.Times.front();
  double last = run_.Times.back();
  if (!(last > first)) {
    last = first + 1;  // a run of one step: a second around it
  }
  return SetView(first, last);
}

bool PlotFigure::SetView(double t0, double t1) {
  if (!std::isfinite(t0) || !std::isfinite(t1)) {
    return false;
  }
  if (t1 - t0 < kNarrowestSpan) {
    const double mid = (t0 + t1) / 2;
    t0 = mid - kNarrowestSpan / 2;
    t1 = mid + kNarrowestSpan / 2;
  }
  t0_ = t0;
  t1_ = t1;
  Redraw();
  return true;
}

// a = frac(1/4 - ratio left), frac(x) = x - floor(x)
double StrokePlace(int left, double ratio) {
  const double a = 0.25 - ratio * left;
  return a - std::floor(a);
}

void PlotFigure::Redraw() {
  if (run_.Curves != nullptr) {
    // As many columns as the lanes are wide in device pixels (all four are as wide): on a screen
    // of two device pixels per logical one, a column a logical pixel wide would leave every
    // other device column white inside a band.
    const double ratio = std::max(plot_.bufferDevicePixelRatio(), 1.0);
    const int width = lanes_[0].rect->width();
    const int columns =
        std::max(static_cast<int>(std::lround((width > 1 ? width : plot_.width()) * ratio)), 1);
    const auto begin = ColumnSteps(run_.Times, t0_, t1_, columns);
    const double at = StrokePlace(lanes_[0].rect->left(), ratio);
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
      const PlotCurve& curve = (*run_.Curves)[i];
      ReduceToColumns(curve.Pyramid, run_.Times, begin, t0_, t1_, reduced_, at);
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
  plot_.replot(QCustomPlot::rpImmediateRefresh);
}

void PlotFigure::SetCursor(std::int64_t jt) {
  cursorJT_ = jt;
  PlaceCursor();
  cursorLayer_->replot();
}

void PlotFigure::PlaceCursor() {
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

std::string PlotFigure::CursorText(int i) const {
  const Lane& lane = lanes_.at(static_cast<std::size_t>(i));
  return lane.value->visible() ? lane.value->text().toStdString() : std::string();
}

std::string PlotFigure::CursorTimeText() const {
  return timeText_->visible() ? timeText_->text().toStdString() : std::string();
}

void PlotFigure::MarkImpacts(const ImpactStats& impacts) {
  const auto& peaks = impacts.Peaks;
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
  const auto tenth = HighestImpacts(impacts, peaks.size() / 10);
  QVector<double> tt;
  QVector<double> tg;
  for (const Impact& i : tenth) {
    tt.push_back(i.T);
    tg.push_back(i.PeakG);
  }
  tenthMarks_->setData(tt, tg);
}

QCPAxisRect* PlotFigure::LaneRect(int i) const {
  return lanes_.at(static_cast<std::size_t>(i)).rect;
}

double PlotFigure::TimeAt(double x) const {
  return lanes_[0].rect->axis(QCPAxis::atBottom)->pixelToCoord(x);
}

void LayOutPeaksPlot(QCustomPlot& plot) {
  QCPAxis* x = plot.xAxis;
  QCPAxis* y = plot.yAxis;
  x->setLabel("Impact peak (g)");
  y->setLabel("Probability of exceedance");
  y->setScaleType(QCPAxis::stLogarithmic);
  y->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
  y->setNumberFormat("eb");
  y->setNumberPrecision(0);
  QCPGraph* measured = plot.addGraph();
  measured->setName("Impact peaks");
  measured->setLineStyle(QCPGraph::lsNone);
  measured->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kImpactColour, 5));
  QCPGraph* rayleigh = plot.addGraph();
  rayleigh->setName("Rayleigh, same RMS");
  rayleigh->setPen(QPen(QColor(0, 90, 170), 1.5));
  plot.legend->setVisible(true);
  plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

void PlotPeaks(QCustomPlot& plot, const ImpactStats& impacts) {
  const auto exceedance = PeakExceedance(impacts);
  QVector<double> x;
  QVector<double> p;
  for (const Exceedance& e : exceedance) {
    x.push_back(e.PeakG);
    p.push_back(e.Probability);
  }
  plot.graph(0)->setData(x, p);
  QVector<double> rx;
  QVector<double> rp;
  const std::optional<double> rms = PeakRms(impacts);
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
    plot.xAxis->setRange(0, reach);
  } else {
    plot.xAxis->setRange(0, highest * 1.2);
  }
  plot.graph(1)->setData(rx, rp);
  plot.yAxis->setRange(floor, 1.5);
  plot.replot(QCustomPlot::rpQueuedReplot);
}

bool SavePlot(QCustomPlot& plot, const QString& path, const QString& title) {
  const int w = plot.width();
  const int h = plot.height();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "png") {
    return plot.savePng(path, w, h);
  }
  if (suffix == "pdf") {
    return plot.savePdf(path, w, h);
  }
  if (suffix == "svg") {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle(title);
    QCPPainter painter;
    if (!painter.begin(&svg)) {
      return false;
    }
    plot.toPainter(&painter, w, h);
    painter.end();
    return QFileInfo(path).size() > 0;
  }
  return false;
}

}  // namespace vrd
