// The plots of a run on a QCustomPlot; see plot_figure.h.
#include "export/qt/plot_figure.h"

#include <qcustomplot.h>
#include <QFileInfo>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "analysis/stats.h"
#include "video/qt/qt_text.h"

namespace vrd {

namespace {

const QColor kImpactColour(40, 40, 40);
const QColor kTenthColour(230, 120, 0);

const std::array<QColor, kPlotCurves> kCurveColours{QColor(0, 90, 170), QColor(0, 130, 60),
                                                    QColor(170, 80, 0), QColor(150, 0, 120)};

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
  // The impact marks above every curve, whenever the curves were made.
  plot_.addLayer("marks", plot_.layer("main"), QCustomPlot::limAbove);
  plot_.addLayer("cursor", plot_.layer(plot_.layerCount() - 1), QCustomPlot::limAbove);
  cursorLayer_ = plot_.layer("cursor");
  cursorLayer_->setMode(QCPLayer::lmBuffered);

  // A strip above each lane holds the cursor's value there, clear of the curve and the marks.
  const int strip = QFontMetrics(plot_.font()).height() + 4;
  auto* margins = new QCPMarginGroup(&plot_);
  const std::array<const char*, kPlotCurves> axisNames{"Speed (kt)", "Heave (ft)", "Pitch (deg)",
                                                       "Vert. accel. (g)"};
  for (int i = 0; i < kPlotCurves; ++i) {
    Lane& lane = lanes_[static_cast<std::size_t>(i)];
    lane.rect = new QCPAxisRect(&plot_);
    plot_.plotLayout()->addElement(i + 1, 0, lane.rect);
    lane.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    lane.rect->setMinimumMargins(QMargins(0, strip, 0, 0));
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
    if (i == kPlotCurves - 1) {
      // The impacts' peaks over the acceleration, the highest tenth in a mark of its own.
      impactMarks_ = plot_.addGraph(x, y);
      impactMarks_->setLayer("marks");
      impactMarks_->setLineStyle(QCPGraph::lsNone);
      impactMarks_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kImpactColour, 5));
      tenthMarks_ = plot_.addGraph(x, y);
      tenthMarks_->setLayer("marks");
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
    // The value stands in the strip above the lane, its foot on the lane's upper edge: outside
    // the plot area, so it hides nothing of the curve or the marks.
    lane.value = new QCPItemText(&plot_);
    lane.value->setLayer(cursorLayer_);
    lane.value->setClipToAxisRect(false);
    lane.value->position->setAxes(x, y);
    lane.value->position->setAxisRect(lane.rect);
    lane.value->position->setTypeX(QCPItemPosition::ptPlotCoords);
    lane.value->position->setTypeY(QCPItemPosition::ptAbsolute);
    lane.value->setPadding(QMargins(4, 0, 4, 0));
    lane.value->setColor(kCurveColours[static_cast<std::size_t>(i)]);
  }
  // The current time and step, at the right end of the title's row.
  timeText_ = new QCPItemText(&plot_);
  timeText_->setLayer(cursorLayer_);
  timeText_->setClipToAxisRect(false);
  timeText_->position->setType(QCPItemPosition::ptViewportRatio);
  timeText_->position->setCoords(1.0, 0.0);
  timeText_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
  timeText_->setPadding(QMargins(4, 3, 6, 1));
  timeText_->setColor(QColor(200, 0, 0));
  SetRun(PlotRun{});
}

std::pair<double, double> ClampView(double t0, double t1, double first, double last) {
  const double span = t1 - t0;
  if (span >= last - first) {
    return {first, last};
  }
  if (t0 < first) {
    return {first, first + span};
  }
  if (t1 > last) {
    return {last - span, last};
  }
  return {t0, t1};
}

double PageStart(double t, double t0, double t1) {
  const double span = t1 - t0;
  if (!(span > 0) || (t >= t0 && t < t1)) {
    return t0;
  }
  return t0 + std::floor((t - t0) / span) * span;
}

std::vector<std::size_t> ThinnedMarks(std::span<const Impact> highestFirst, double t0, double t1,
                                      int width, int spacing) {
  std::vector<std::size_t> kept;
  if (width < 1 || !(t1 > t0)) {
    return kept;
  }
  // taken[x]: a mark kept in pixel column x.
  std::vector<char> taken(static_cast<std::size_t>(width), 0);
  const int reach = std::max(spacing, 1) - 1;  // columns either side that must be free
  for (std::size_t k = 0; k < highestFirst.size(); ++k) {
    const double t = highestFirst[k].T;
    if (!(t >= t0 && t <= t1)) {
      continue;
    }
    // x = floor((t - t0) / (t1 - t0) width), the last column holding t1
    const int x = std::min(static_cast<int>((t - t0) / (t1 - t0) * width), width - 1);
    const int from = std::max(x - reach, 0);
    const int to = std::min(x + reach, width - 1);
    bool free = true;
    for (int c = from; c <= to && free; ++c) {
      free = taken[static_cast<std::size_t>(c)] == 0;
    }
    if (free) {
      taken[static_cast<std::size_t>(x)] = 1;
      kept.push_back(k);
    }
  }
  return kept;
}

double LaneMargin(double lo, double hi, int height, int room) {
  // A margin p either side of a range r = hi - lo in h pixels sets r + 2 p in h: it is
  // p h / (r + 2 p) pixels, at least `room` when p >= room r / (h - 2 room).
  const double r = hi - lo;
  const double share = 0.06 * r;
  const int h = height;
  if (h <= 4 * room) {
    return std::max(share, r);  // a lane too low for the room: the range again either side
  }
  return std::max(share, room * r / (h - 2 * room));
}

void PlotFigure::MakeCurves(std::size_t lines, bool compared) {
  // The legend's items point at the curves: they go before any curve does.
  if (legend_ != nullptr) {
    legend_->clearItems();
  }
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = lanes_[i];
    while (lane.graphs.size() > lines) {
      plot_.removeGraph(lane.graphs.back());
      lane.graphs.pop_back();
    }
    while (lane.graphs.size() < lines) {
      QCPGraph* g =
          plot_.addGraph(lane.rect->axis(QCPAxis::atBottom), lane.rect->axis(QCPAxis::atLeft));
      g->setAdaptiveSampling(false);  // the curve comes reduced per pixel column
      lane.graphs.push_back(g);
    }
    for (std::size_t j = 0; j < lines; ++j) {
      const QColor colour = compared ? QColor::fromRgb(RunColour(j)) : kCurveColours[i];
      lane.graphs[j]->setPen(QPen(colour, 1));
      lane.graphs[j]->setName(j < lines_.size() ? Q(lines_[j].Name) : QString());
    }
    const std::size_t values = compared ? lines : 0;
    while (lane.values.size() > values) {
      plot_.removeItem(lane.values.back());
      lane.values.pop_back();
    }
    while (lane.values.size() < values) {
      auto* text = new QCPItemText(&plot_);
      text->setLayer(cursorLayer_);
      text->setClipToAxisRect(false);
      text->position->setType(QCPItemPosition::ptAbsolute);
      text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
      text->setPadding(QMargins(4, 0, 4, 0));
      lane.values.push_back(text);
    }
    for (std::size_t j = 0; j < values; ++j) {
      lane.values[j]->setColor(QColor::fromRgb(RunColour(j)));
    }
  }
  if (compared && legend_ == nullptr) {
    // A row of its own below the title: the runs' names in their colours, side by side.
    plot_.plotLayout()->insertRow(1);
    legend_ = new QCPLegend;
    plot_.plotLayout()->addElement(1, 0, legend_);
    legend_->setLayer("legend");
    legend_->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend_->setBorderPen(Qt::NoPen);
    legend_->setBrush(Qt::NoBrush);
    legend_->setIconSize(22, 10);
    legend_->setMargins(QMargins(4, 0, 4, 2));
    // As high as its one line: the lanes share the rest.
    plot_.plotLayout()->setRowStretchFactor(1, 0.001);
  } else if (!compared && legend_ != nullptr) {
    plot_.plotLayout()->remove(legend_);
    plot_.plotLayout()->simplify();
    legend_ = nullptr;
  }
  if (legend_ != nullptr) {
    for (QCPGraph* g : lanes_[0].graphs) {
      legend_->addItem(new QCPPlottableLegendItem(legend_, g));
    }
  }
}

void PlotFigure::SetBase(std::size_t base) {
  base_ = base;
  if (!Comparing()) {
    return;
  }
  for (std::size_t j = 0; j < lines_.size() && j < lanes_[0].graphs.size(); ++j) {
    lanes_[0].graphs[j]->setName(Q(lines_[j].Name) + (j == base_ ? " (base)" : ""));
  }
  plot_.replot(QCustomPlot::rpQueuedReplot);
}

bool PlotFigure::SetRun(const PlotRun& run) {
  cursorJT_ = -1;
  if (!HasSteps(run)) {
    run_ = PlotRun{};
    lines_.clear();
    MakeCurves(1, false);
    title_->setText("Plots: no run loaded");
    for (Lane& lane : lanes_) {
      lane.graphs.front()->data()->clear();
    }
    MarkImpacts(ImpactStats{});
    t0_ = 0;
    t1_ = 1;
    Redraw();
    return false;
  }
  const bool wholeInView = HasRun() && t0_ <= run_.Times.front() && t1_ >= run_.Times.back();
  run_ = run;
  if (run.Compared.empty()) {
    lines_.assign(1, PlotLine{run.Name, run.Times, run.Curves});
  } else {
    lines_ = run.Compared;
  }
  MakeCurves(lines_.size(), !run.Compared.empty());
  SetBase(base_ < lines_.size() ? base_ : 0);
  title_->setText(Q(run_.Title));
  // A grown run keeps the range in view, unless that was the whole run; a new one shows all.
  const auto [first, last] = Extent();
  const auto [t0, t1] =
      run.Grown && !wholeInView ? ClampView(t0_, t1_, first, last) : std::pair{first, last};
  t0_ = t0;
  t1_ = t1;
  Redraw();
  return true;
}

std::pair<double, double> PlotFigure::Extent() const {
  if (!HasRun()) {
    return {0.0, 1.0};
  }
  const double first = run_.Times.front();
  const double last = run_.Times.back();
  // A run of one step: a second from it.
  return {first, last > first ? last : first + 1};
}

bool PlotFigure::ShowWholeRun() {
  if (!HasRun()) {
    return false;
  }
  const auto [first, last] = Extent();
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
  if (HasRun()) {
    const auto [first, last] = Extent();
    std::tie(t0, t1) = ClampView(t0, t1, first, last);
  }
  if (t0 == t0_ && t1 == t1_) {
    return false;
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
  Reduce(std::max(plot_.bufferDevicePixelRatio(), 1.0));
  PlaceCursor();
  plot_.replot(QCustomPlot::rpImmediateRefresh);
}

void PlotFigure::Reduce(double ratio) {
  if (!HasRun()) {
    // No run: empty lanes over 0..1 s with no figures on their axes, none of the run before.
    for (Lane& lane : lanes_) {
      lane.rect->axis(QCPAxis::atBottom)->setRange(t0_, t1_);
      lane.rect->axis(QCPAxis::atLeft)->setRange(-1, 1);
      lane.rect->axis(QCPAxis::atLeft)->setTickLabels(false);
    }
    lanes_.back().rect->axis(QCPAxis::atBottom)->setTickLabels(false);
    ThinMarks();
    return;
  }
  for (Lane& lane : lanes_) {
    lane.rect->axis(QCPAxis::atLeft)->setTickLabels(true);
  }
  lanes_.back().rect->axis(QCPAxis::atBottom)->setTickLabels(true);
  // As many columns as the lanes are wide in device pixels (all four are as wide): on a screen
  // of two device pixels per logical one, a column a logical pixel wide would leave every other
  // device column white inside a band.
  const int width = lanes_[0].rect->width();
  const int columns =
      std::max(static_cast<int>(std::lround((width > 1 ? width : plot_.width()) * ratio)), 1);
  // Each run's steps per column, once for its four curves.
  std::vector<std::vector<std::int64_t>> begins;
  begins.reserve(lines_.size());
  for (const PlotLine& line : lines_) {
    begins.push_back(ColumnSteps(line.Times, t0_, t1_, columns));
  }
  const double at = StrokePlace(lanes_[0].rect->left(), ratio);
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    // The vertical axis spans what is in view: the extremes of the visible steps of every run.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < lines_.size(); ++j) {
      const PlotCurve& curve = (*lines_[j].Curves)[i];
      ReduceToColumns(curve.Pyramid, lines_[j].Times, begins[j], t0_, t1_, reduced_, at);
      lanes_[i].graphs[j]->setData(QVector<double>(reduced_.T.begin(), reduced_.T.end()),
                                   QVector<double>(reduced_.V.begin(), reduced_.V.end()), true);
      for (std::size_t k = 0; k < reduced_.T.size(); ++k) {
        const double v = reduced_.V[k];
        if (reduced_.T[k] >= t0_ && reduced_.T[k] <= t1_ && std::isfinite(v)) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
    }
    if (!(lo <= hi)) {
      lo = -1;
      hi = 1;
    }
    // A flat curve gets a band around its value; otherwise a margin of 6 % each side, and room
    // for the marks at the extremes.
    const double pad = hi > lo ? LaneMargin(lo, hi, lanes_[i].rect->height(), kMarkRoomPx)
                               : std::max(std::abs(lo) * 0.1, 0.5);
    lanes_[i].rect->axis(QCPAxis::atLeft)->setRange(lo - pad, hi + pad);
    lanes_[i].rect->axis(QCPAxis::atBottom)->setRange(t0_, t1_);
  }
  ThinMarks();
}

void PlotFigure::SetCursor(std::int64_t jt) {
  cursorJT_ = jt;
  PlaceCursor();
  cursorLayer_->replot();
}

void PlotFigure::PlaceCursor() {
  const bool shown =
      HasRun() && cursorJT_ >= 0 && cursorJT_ < static_cast<std::int64_t>(run_.Times.size());
  const double t = shown ? run_.Times[static_cast<std::size_t>(cursorJT_)] : 0.0;
  // The values stand beside the cursor's line: none while it is outside the view. Those of runs
  // compared stand in a row from the lane's left, as long as there is a cursor.
  const bool inView = shown && t >= t0_ && t <= t1_;
  for (Lane& lane : lanes_) {
    lane.cursor->setVisible(inView);
    lane.value->setVisible(inView && !Comparing());
    for (QCPItemText* value : lane.values) {
      value->setVisible(shown);
    }
  }
  timeText_->setVisible(shown);
  if (!shown) {
    return;
  }
  timeText_->setText(Q("_T = " + FixedFigure(t, 3) + " s   _JT = " + std::to_string(cursorJT_)));
  if (Comparing()) {
    for (Lane& lane : lanes_) {
      lane.cursor->point1->setCoords(t, 0);
      lane.cursor->point2->setCoords(t, 1);
    }
    PlaceComparedValues(static_cast<std::size_t>(cursorJT_));
    return;
  }
  const auto j = static_cast<std::size_t>(cursorJT_);
  // The values stand on the side of the cursor with more room.
  const bool leftOfCursor = t > (t0_ + t1_) / 2;
  const Qt::Alignment side = leftOfCursor ? Qt::AlignRight : Qt::AlignLeft;
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = lanes_[i];
    const PlotCurve& curve = (*lines_.front().Curves)[i];
    lane.cursor->point1->setCoords(t, 0);
    lane.cursor->point2->setCoords(t, 1);
    const float v = curve.Pyramid.Values[j];  // the step's own value
    lane.value->setText(Q(curve.Name + " " +
                          (std::isnan(v) ? std::string("(none)") : FixedFigure(v, 3)) + " " +
                          curve.Unit));
    // In the strip above the lane: its foot two pixels above the lane's upper edge (drawn at
    // top - 1).
    lane.value->setPositionAlignment(side | Qt::AlignBottom);
    lane.value->position->setCoords(t, lane.rect->top() - 2);
  }
}

void PlotFigure::PlaceComparedValues(std::size_t jt) {
  // Each run's value at the step it shows at the cursor's time (as the video shows it), in its
  // colour, side by side in the strip above the lane.
  const std::vector<std::int64_t> steps = CursorSteps(run_, static_cast<std::int64_t>(jt));
  const QFontMetrics metrics(lanes_[0].values.empty() ? plot_.font()
                                                      : lanes_[0].values.front()->font());
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = lanes_[i];
    int x = lane.rect->left();
    for (std::size_t j = 0; j < lane.values.size() && j < steps.size(); ++j) {
      const PlotCurve& curve = (*lines_[j].Curves)[i];
      const float v = curve.Pyramid.Values[static_cast<std::size_t>(steps[j])];
      const QString text = Q((std::isnan(v) ? std::string("(none)") : FixedFigure(v, 3)) +
                             (j + 1 == lane.values.size() ? " " + curve.Unit : std::string()));
      lane.values[j]->setText(text);
      lane.values[j]->position->setCoords(x, lane.rect->top() - 2);
      x += metrics.horizontalAdvance(text) + 8 + 6;  // the padding either side, and a gap
    }
  }
}

std::string PlotFigure::CursorText(int i) const {
  const Lane& lane = lanes_.at(static_cast<std::size_t>(i));
  if (Comparing()) {
    std::string joined;
    for (const std::string& v : CursorValues(i)) {
      joined += (joined.empty() ? "" : "  ") + v;
    }
    return joined;
  }
  return lane.value->visible() ? lane.value->text().toStdString() : std::string();
}

std::vector<std::string> PlotFigure::CursorValues(int i) const {
  std::vector<std::string> values;
  for (const QCPItemText* value : lanes_.at(static_cast<std::size_t>(i)).values) {
    if (value->visible()) {
      values.push_back(value->text().toStdString());
    }
  }
  return values;
}

std::string PlotFigure::CursorTimeText() const {
  return timeText_->visible() ? timeText_->text().toStdString() : std::string();
}

QCPItemText* PlotFigure::CursorLabel(int i) const {
  return lanes_.at(static_cast<std::size_t>(i)).value;
}

void PlotFigure::MarkImpacts(const ImpactStats& impacts) {
  MarkHighestFirst(HighestImpacts(impacts, impacts.Peaks.size()));
}

void PlotFigure::MarkHighestFirst(std::vector<Impact> highestFirst) {
  // The highest first (equal peaks in time order); the first floor(N/10) are the impacts
  // A1/10 averages.
  impacts_ = std::move(highestFirst);
  tenth_ = impacts_.size() / 10;
  ThinMarks();
}

void PlotFigure::ThinMarks() {
  const int width = lanes_.back().rect->width();
  const auto kept =
      ThinnedMarks(impacts_, t0_, t1_, width > 1 ? width : plot_.width(), kMarkSpacingPx);
  QVector<double> t;
  QVector<double> g;
  QVector<double> tt;
  QVector<double> tg;
  for (const std::size_t k : kept) {
    t.push_back(impacts_[k].T);
    g.push_back(impacts_[k].PeakG);
    if (k < tenth_) {
      tt.push_back(impacts_[k].T);
      tg.push_back(impacts_[k].PeakG);
    }
  }
  impactMarks_->setData(t, g);
  tenthMarks_->setData(tt, tg);
}

void PlotFigure::LayOutAt(const QRect& viewport) {
  plot_.setViewport(viewport);
  for (const auto phase :
       {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout}) {
    plot_.plotLayout()->update(phase);
  }
}

bool PlotFigure::Save(const QString& path, QSize size, const QString& title) {
  const QRect shown = plot_.viewport();
  if (size.isEmpty()) {
    size = shown.size();
  }
  // The curves reduced for the picture's own width, one column a pixel of it.
  LayOutAt(QRect(QPoint(0, 0), size));
  Reduce(1.0);
  cursorLayer_->setVisible(false);
  const bool saved = SavePlot(plot_, path, title, size);
  cursorLayer_->setVisible(true);
  LayOutAt(shown);
  Redraw();
  return saved;
}

QCPAxisRect* PlotFigure::LaneRect(int i) const {
  return lanes_.at(static_cast<std::size_t>(i)).rect;
}

QCPGraph* PlotFigure::Curve(int i, std::size_t line) const {
  const Lane& lane = lanes_.at(static_cast<std::size_t>(i));
  return line < lane.graphs.size() ? lane.graphs[line] : nullptr;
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
  PlotPeaks(plot, HighestImpacts(impacts, impacts.Peaks.size()));
}

void PlotPeaks(QCustomPlot& plot, std::span<const Impact> highestFirst) {
  // The k-th highest of N peaks (k = 1..N) is reached or exceeded by the fraction k / N of them.
  const std::size_t n = highestFirst.size();
  const auto probability = [n](std::size_t k) { return double(k + 1) / double(n); };
  const double highest = n == 0 ? 1.0 : std::max(highestFirst.front().PeakG, 1e-6);
  // A long run has a hundred thousand peaks and more; below its highest ones they stand so close
  // that thousands share a pixel. Every one of the kExceedanceTail highest is marked, and after
  // them a peak only where it moves the mark by a small fraction of a pixel: a probability
  // kExceedanceStep below the last mark kept, or a peak a 1/kExceedanceColumns of the axis below
  // it. The marks are given lowest peak first, the order of the axis.
  constexpr std::size_t kExceedanceTail = 1000;
  constexpr double kExceedanceStep = 1.002;
  constexpr double kExceedanceColumns = 4000;
  const double column = 1.2 * highest / kExceedanceColumns;
  QVector<double> x;
  QVector<double> p;
  for (std::size_t k = 0; k < n; ++k) {
    const double peak = highestFirst[k].PeakG;
    if (k < kExceedanceTail || k + 1 == n || probability(k) >= p.back() * kExceedanceStep ||
        peak <= x.back() - column) {
      x.push_back(peak);
      p.push_back(probability(k));
    }
  }
  std::reverse(x.begin(), x.end());
  std::reverse(p.begin(), p.end());
  plot.graph(0)->setData(x, p, /*alreadySorted=*/true);
  QVector<double> rx;
  QVector<double> rp;
  const std::optional<double> rms = PeakRms(highestFirst);
  // The lowest probability shown: a tenth of that of the highest peak.
  const double floor = n == 0 ? 1e-3 : 0.1 / static_cast<double>(n);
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
  QueueReplot(plot);
}

namespace {

// Draws a hidden plot whose figure changed when it is shown, before its first paint.
class ReplotWhenShown : public QObject {
 public:
  using QObject::QObject;
  bool stale = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && stale) {
      stale = false;
      static_cast<QCustomPlot*>(watched)->replot(QCustomPlot::rpQueuedRefresh);
    }
    return false;
  }
};

}  // namespace

void QueueReplot(QCustomPlot& plot) {
  if (plot.isVisible()) {
    plot.replot(QCustomPlot::rpQueuedReplot);
    return;
  }
  // Looked up by its C++ type: the watcher has no meta-object of its own, so Qt's findChild
  // would take any child for it.
  ReplotWhenShown* watcher = nullptr;
  for (QObject* child : plot.children()) {
    if ((watcher = dynamic_cast<ReplotWhenShown*>(child)) != nullptr) {
      break;
    }
  }
  if (watcher == nullptr) {
    watcher = new ReplotWhenShown(&plot);
    plot.installEventFilter(watcher);
  }
  watcher->stale = true;
}

bool SavePlot(QCustomPlot& plot, const QString& path, const QString& title, QSize size) {
  const int w = size.isEmpty() ? plot.width() : size.width();
  const int h = size.isEmpty() ? plot.height() : size.height();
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
