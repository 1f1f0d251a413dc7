// The spectra of a time range on a QCustomPlot; see spectra_figure.h.
#include "export/qt/spectra_figure.h"

#include <qcustomplot.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/numbers.h"
#include "export/qt/plot_figure.h"
#include "export/qt/response_figure.h"
#include "video/qt/qt_text.h"

namespace vrd {

namespace {

const QColor kWaveColour(30, 100, 200);
const QColor kCursorColour(200, 0, 0);

// Each motion's look and units, in the plots' colours.
struct Motion {
  const char* Name;          // in the cursor's text
  const char* DensityLabel;  // the density axis, with its unit
  const char* DensityUnit;   // u^2/Hz
  const char* ResponseUnit;  // u/ft
  QColor Colour;
};
const std::array<Motion, kSpectraMotions> kMotions{
    Motion{"heave", "Heave (ft\u00b2/Hz)", "ft\u00b2/Hz", "ft/ft", QColor(0, 130, 60)},
    Motion{"pitch", "Pitch (deg\u00b2/Hz)", "deg\u00b2/Hz", "deg/ft", QColor(170, 80, 0)},
    Motion{"accel.", "Vert. accel. (g\u00b2/Hz)", "g\u00b2/Hz", "g/ft", QColor(150, 0, 120)}};

const char* const kFrequencyLabel = "Frequency of encounter (Hz)";
const char* const kFoldNote =
    "Frequencies of encounter: the wave is taken at the moving boat, so in following seas its "
    "components fold.";

// `v` to three significant figures, the same in every locale: "0.195", "1.23e-05".
std::string Significant(double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 3);
  return std::string(buffer, r.ptr);
}

const SeriesSpectrum& MotionSpectrum(const RunSpectra& s, std::size_t i) {
  const std::array<const SeriesSpectrum*, kSpectraMotions> series{&s.Heave, &s.Pitch, &s.Accel};
  return *series.at(i);
}

const ResponseOperator* MotionResponse(const RunSpectra& s, std::size_t i) {
  if (!s.Response) {
    return nullptr;
  }
  const std::array<const ResponseOperator*, kSpectraMotions> r{
      &s.Response->Heave, &s.Response->Pitch, &s.Response->Accel};
  return r.at(i);
}

// A logarithmic axis with ticks at the powers of ten, written 10^n.
void MakeLogarithmic(QCPAxis* a) {
  a->setScaleType(QCPAxis::stLogarithmic);
  auto ticker = QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog);
  ticker->setSubTickCount(8);
  a->setTicker(ticker);
  a->setNumberFormat("eb");
  a->setNumberPrecision(0);
}

// Whether the frequencies of `s` in `range` are few enough to mark each (kMarkedFrequencies).
bool FewInView(const RunSpectra& s, const QCPRange& range) {
  return s.DfHz > 0 && range.size() / s.DfHz <= kMarkedFrequencies;
}

// The density P (k >= 1, up to fs/2, so that zooming out shows it all) as a curve on a
// logarithmic axis: a value that is not positive has no place on it and is a gap. The axis is
// fitted to the band up to `upper`: it spans six decades (kShownDensityShare) below the largest
// there, or down to the smallest value there when that is higher; a density that is 0
// throughout leaves the axis at 10^-6 .. 1.
void DrawDensity(QCPGraph* graph, const RunSpectra& s, const std::vector<double>& P, double upper) {
  QVector<double> f;
  QVector<double> p;
  double top = 0;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t k = 1; k < s.FrequencyHz.size(); ++k) {
    f.push_back(s.FrequencyHz[k]);
    p.push_back(P[k] > 0 ? P[k] : std::numeric_limits<double>::quiet_NaN());
    if (P[k] > 0 && s.FrequencyHz[k] <= upper) {
      top = std::max(top, P[k]);
      least = std::min(least, P[k]);
    }
  }
  graph->setData(f, p, true);
  QCPAxis* y = graph->valueAxis();
  if (!(top > 0)) {
    y->setRange(1e-6, 1);
    return;
  }
  const double bottom = std::max(least, top * kShownDensityShare);
  // A factor of two beyond either end: the curve stays clear of the frame.
  y->setRange(bottom / 2, top * 2);
}

// The index of the lane of `row` (0 heave .. 2 acceleration) in `column` (0 densities, 1
// responses).
std::size_t LaneAt(int column, int row) {
  return static_cast<std::size_t>(column) * kSpectraMotions + static_cast<std::size_t>(row);
}

}  // namespace

double DensityUpperHz(const RunSpectra& s) {
  const double nyquist = s.FsHz / 2;
  if (s.FrequencyHz.size() < 2) {
    return nyquist;
  }
  double highest = 0;  // Hz, the highest frequency where a density is worth showing
  double peaks = 0;    // Hz, the highest of the four peaks
  for (const SeriesSpectrum* x : {&s.Heave, &s.Pitch, &s.Wave}) {
    const std::vector<double>& P = x->Psd;
    std::size_t peak = 1;
    for (std::size_t k = 1; k < P.size(); ++k) {
      peak = P[k] > P[peak] ? k : peak;
    }
    if (!(P[peak] > 0)) {
      continue;  // no energy: nothing to show
    }
    peaks = std::max(peaks, s.FrequencyHz[peak]);
    for (std::size_t k = P.size() - 1; k >= 1; --k) {
      if (P[k] >= kBandDensityShare * P[peak]) {
        highest = std::max(highest, s.FrequencyHz[k]);
        break;
      }
    }
  }
  return std::min(nyquist, std::max({1.25 * highest, 2 * peaks, 8 * s.DfHz}));
}

std::string EstimateLine(const RunSpectra& s) {
  return "Welch estimate: segment " + GroupThousands(static_cast<std::uint64_t>(s.Segment)) +
         " samples x " + std::to_string(s.Segments) + ", df = " + Significant(s.DfHz) + " Hz (" +
         GroupThousands(static_cast<std::uint64_t>(s.Samples)) + " samples at " +
         Significant(s.FsHz) + " Hz)";
}

SpectraFigure::SpectraFigure(QCustomPlot& plot) : plot_(plot) {
  plot_.setPlottingHint(QCP::phFastPolylines, false);  // one polyline call a curve
  plot_.setAutoAddPlottableToLegend(false);
  plot_.plotLayout()->clear();
  QFont titleFont = plot_.font();
  titleFont.setBold(true);
  title_ = new QCPTextElement(&plot_, "Spectra", titleFont);
  plot_.plotLayout()->addElement(0, 0, title_);
  QFont captionFont = plot_.font();
  captionFont.setPointSizeF(captionFont.pointSizeF() * 0.9);
  caption_ = new QCPTextElement(&plot_, "", captionFont);
  plot_.plotLayout()->addElement(1, 0, caption_);
  // The legend in a row of its own under the caption, clear of the curves.
  legend_ = new QCPLegend;
  legend_->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  legend_->setBorderPen(Qt::NoPen);
  legend_->setBrush(Qt::NoBrush);
  plot_.plotLayout()->addElement(2, 0, legend_);
  legend_->setLayer("legend");
  auto* lanes = new QCPLayoutGrid;
  plot_.plotLayout()->addElement(3, 0, lanes);
  for (const int row : {0, 1, 2}) {
    plot_.plotLayout()->setRowStretchFactor(row, 0.001);
  }

  // The cursor on a buffered layer of its own above everything, as the plots draw theirs:
  // moving it replots that layer only.
  plot_.layer("overlay")->setMode(QCPLayer::lmLogical);
  plot_.addLayer("cursor", plot_.layer(plot_.layerCount() - 1), QCustomPlot::limAbove);
  cursorLayer_ = plot_.layer("cursor");
  cursorLayer_->setMode(QCPLayer::lmBuffered);

  // Densities on the left, responses on the right; each column's axes line up, and so do each
  // row's.
  const std::array columns{new QCPMarginGroup(&plot_), new QCPMarginGroup(&plot_)};
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    const auto motion = static_cast<int>(i) % kSpectraMotions;
    const int column = static_cast<int>(i) / kSpectraMotions;
    Lane& lane = lanes_[i];
    lane.rect = new QCPAxisRect(&plot_);
    lanes->addElement(motion, column, lane.rect);
    lane.rect->setMarginGroup(QCP::msLeft | QCP::msRight,
                              columns[static_cast<std::size_t>(column)]);
    QCPAxis* x = lane.rect->axis(QCPAxis::atBottom);
    if (motion == kSpectraMotions - 1) {
      x->setLabel(kFrequencyLabel);
    }
    if (column == 0) {
      QCPAxis* y = lane.rect->axis(QCPAxis::atLeft);
      QCPAxis* waveAxis = lane.rect->axis(QCPAxis::atRight);
      waveAxis->setVisible(true);
      waveAxis->setTickLabels(true);
      y->setLabel(kMotions[static_cast<std::size_t>(motion)].DensityLabel);
      waveAxis->setLabel("Wave (ft\u00b2/Hz)");
      waveAxis->setLabelColor(kWaveColour);
      for (QCPAxis* a : {y, waveAxis}) {
        MakeLogarithmic(a);
      }
      for (QCPAxis* a : {x, y}) {
        a->grid()->setPen(QPen(QColor(222, 222, 222), 0, Qt::SolidLine));
      }
      const QColor colour = kMotions[static_cast<std::size_t>(motion)].Colour;
      lane.motion = plot_.addGraph(x, y);
      lane.motion->setPen(QPen(colour, 1.5));
      lane.motion->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, 3.5));
      lane.motion->setName("Motion's density (left axis)");
      lane.wave = plot_.addGraph(x, waveAxis);
      lane.wave->setPen(QPen(kWaveColour, 1, Qt::DashLine));
      lane.wave->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kWaveColour, 3.5));
      lane.wave->setName("Wave's density (right axis)");
    }

    lane.cursor = new QCPItemStraightLine(&plot_);
    lane.cursor->setLayer(cursorLayer_);
    lane.cursor->setClipAxisRect(lane.rect);
    lane.cursor->setPen(QPen(kCursorColour, 1));
    for (QCPItemPosition* p : {lane.cursor->point1, lane.cursor->point2}) {
      p->setAxes(x, lane.rect->axis(QCPAxis::atLeft));
      p->setAxisRect(lane.rect);
      p->setTypeX(QCPItemPosition::ptPlotCoords);
      p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    lane.value = new QCPItemText(&plot_);
    lane.value->setLayer(cursorLayer_);
    lane.value->setClipAxisRect(lane.rect);
    lane.value->position->setAxes(x, lane.rect->axis(QCPAxis::atLeft));
    lane.value->position->setAxisRect(lane.rect);
    lane.value->position->setTypeX(QCPItemPosition::ptPlotCoords);
    lane.value->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    lane.value->setBrush(QColor(255, 255, 255, 220));
    lane.value->setPadding(QMargins(4, 1, 4, 1));
    lane.value->setColor(kMotions[static_cast<std::size_t>(motion)].Colour);
  }
  // Zoom (wheel) and drag move the frequencies only; a column's lanes move together.
  plot_.setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    QCPAxisRect* rect = lanes_[i].rect;
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    rect->setRangeDrag(Qt::Horizontal);
    rect->setRangeZoom(Qt::Horizontal);
    rect->setRangeDragAxes(x, nullptr);
    rect->setRangeZoomAxes(x, nullptr);
    const int column = static_cast<int>(i) / kSpectraMotions;
    QObject::connect(x, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), &plot_,
                     [this, column](const QCPRange& r) { FollowRange(column, r); });
  }
  QObject::connect(&plot_, &QCustomPlot::mouseDoubleClick, &plot_, [this] { ShowBand(); });
  for (int row = 0; row < kSpectraMotions; ++row) {
    auto* rowGroup = new QCPMarginGroup(&plot_);
    for (int column = 0; column < 2; ++column) {
      lanes_[LaneAt(column, row)].rect->setMarginGroup(QCP::msTop | QCP::msBottom, rowGroup);
    }
  }
  // The cursor's frequency and period in the top right corner, above the lanes.
  frequencyText_ = new QCPItemText(&plot_);
  frequencyText_->setLayer(cursorLayer_);
  frequencyText_->setClipToAxisRect(false);
  frequencyText_->position->setType(QCPItemPosition::ptViewportRatio);
  frequencyText_->position->setCoords(1, 0);
  frequencyText_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
  frequencyText_->setPadding(QMargins(4, 3, 6, 1));
  frequencyText_->setColor(kCursorColour);
  ShowNone("Spectra", "No spectrum: no run is loaded.");
}

void SpectraFigure::Clear() {
  for (QCPGraph* g : responseGraphs_) {
    plot_.removeGraph(g);
  }
  responseGraphs_.clear();
  legend_->clearItems();
  for (Lane& lane : lanes_) {
    if (lane.motion != nullptr) {
      lane.motion->data()->clear();
      lane.wave->data()->clear();
    }
  }
  cursorK_.reset();
  PlaceCursor();
}

void SpectraFigure::ShowNone(const QString& title, const QString& line) {
  spectra_.reset();
  Clear();
  title_->setText(title);
  caption_->setText(line);
  bandHz_ = {1, 1};
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = lanes_[i];
    lane.rect->axis(QCPAxis::atBottom)->setRange(0, 1);
    if (lane.motion != nullptr) {
      lane.rect->axis(QCPAxis::atLeft)->setRange(1e-6, 1);
      lane.rect->axis(QCPAxis::atRight)->setRange(1e-6, 1);
    } else {
      // The response lane's axes and labels, with nothing on them.
      DrawResponseLane(plot_, *lane.rect, RunSpectra{}, nullptr,
                       static_cast<ResponseLane>(i - kSpectraMotions), 1.0);
    }
  }
  QueueReplot(plot_);
}

void SpectraFigure::SetSpectra(const RunSpectra& s, const QString& title,
                               const std::vector<std::string>& notes) {
  Clear();
  spectra_ = s;
  title_->setText(title);
  QString caption = Q(EstimateLine(s)) + "\n" + kFoldNote;
  if (!s.Response) {
    caption += "\nNo response: the wave at the boat has no energy (a flat sea).";
  }
  for (const std::string& note : notes) {
    caption += "\n" + Q(note);
  }
  caption_->setText(caption);
  const double densityUpper = DensityUpperHz(s);
  const double responseUpper = ResponseUpperHz(s);
  bandHz_ = {densityUpper, responseUpper};
  for (std::size_t i = 0; i < kSpectraMotions; ++i) {
    Lane& densities = lanes_[i];
    DrawDensity(densities.motion, s, MotionSpectrum(s, i).Psd, densityUpper);
    DrawDensity(densities.wave, s, s.Wave.Psd, densityUpper);
    const ResponseGraphs graphs =
        DrawResponseLane(plot_, *lanes_[kSpectraMotions + i].rect, s, MotionResponse(s, i),
                         static_cast<ResponseLane>(i), responseUpper);
    if (graphs.Magnitude != nullptr) {
      responseGraphs_.push_back(graphs.Magnitude);
      responseGraphs_.push_back(graphs.Coherence);
    }
  }
  lanes_[0].motion->addToLegend(legend_);
  lanes_[0].wave->addToLegend(legend_);
  if (responseGraphs_.size() >= 2) {
    responseGraphs_[0]->addToLegend(legend_);
    responseGraphs_[1]->addToLegend(legend_);
  }
  ShowBand();
}

void SpectraFigure::ShowBand() {
  for (int column = 0; column < 2; ++column) {
    // The lanes' own range first: FollowRange is told only of a change.
    lanes_[LaneAt(column, 0)]
        .rect->axis(QCPAxis::atBottom)
        ->setRange(0, bandHz_[static_cast<std::size_t>(column)]);
    FollowRange(column, QCPRange(0, bandHz_[static_cast<std::size_t>(column)]));
  }
  QueueReplot(plot_);
}

void SpectraFigure::FollowRange(int column, const QCPRange& range) {
  // Within 0 .. fs/2, no wider than that: there are no other frequencies.
  const double nyquist = spectra_ ? spectra_->FsHz / 2 : bandHz_[static_cast<std::size_t>(column)];
  const double width = std::min(range.size(), nyquist);
  const double lower = std::clamp(range.lower, 0.0, nyquist - width);
  const QCPRange held(lower, lower + width);
  for (int row = 0; row < kSpectraMotions; ++row) {
    Lane& lane = lanes_[LaneAt(column, row)];
    QCPAxis* x = lane.rect->axis(QCPAxis::atBottom);
    if (x->range() != held) {
      x->setRange(held);  // tells FollowRange again, with the range it holds already
    }
    if (!spectra_) {
      continue;
    }
    const bool marked = FewInView(*spectra_, held);
    const auto mark = [marked](QCPGraph* g, QCPScatterStyle::ScatterShape shape) {
      QCPScatterStyle style = g->scatterStyle();
      style.setShape(marked ? shape : QCPScatterStyle::ssNone);
      g->setScatterStyle(style);
    };
    if (lane.motion != nullptr) {
      mark(lane.motion, QCPScatterStyle::ssDisc);
      mark(lane.wave, QCPScatterStyle::ssCircle);
    } else if (const auto magnitude = 2 * static_cast<std::size_t>(row);
               magnitude < responseGraphs_.size()) {
      mark(responseGraphs_[magnitude], QCPScatterStyle::ssDisc);
    }
  }
  PlaceCursor();
}

QString SpectraFigure::Title() const {
  return title_->text();
}

QString SpectraFigure::Caption() const {
  return caption_->text();
}

void SpectraFigure::SetCursor(double hz) {
  cursorK_.reset();
  if (spectra_ && std::isfinite(hz) && hz >= 0 && hz <= spectra_->FsHz / 2 && spectra_->DfHz > 0) {
    // The nearest frequency of the estimate: k = round(f / df), within 0 .. L/2.
    const double k = std::round(hz / spectra_->DfHz);
    cursorK_ = std::min(static_cast<std::size_t>(k), spectra_->FrequencyHz.size() - 1);
  }
  PlaceCursor();
  cursorLayer_->replot();
}

void SpectraFigure::PlaceCursor() {
  const bool shown = spectra_.has_value() && cursorK_.has_value();
  for (Lane& lane : lanes_) {
    lane.cursor->setVisible(shown);
    lane.value->setVisible(shown);
  }
  frequencyText_->setVisible(shown);
  if (!shown) {
    return;
  }
  const RunSpectra& s = *spectra_;
  const std::size_t k = *cursorK_;
  const double f = s.FrequencyHz[k];
  // The period T = 1/f, none at f = 0 (the mean, which each segment has removed).
  const std::string period = f > 0 ? FormatFixed(1 / f, 0, 2) + " s" : std::string("-");
  frequencyText_->setText(Q("f = " + FormatFixed(f, 0, 3) + " Hz, period " + period));
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = lanes_[i];
    const std::size_t m = i % kSpectraMotions;
    const Motion& motion = kMotions[m];
    std::string text;
    if (lane.motion != nullptr) {
      text = std::string(motion.Name) + " " + Significant(MotionSpectrum(s, m).Psd[k]) + " " +
             motion.DensityUnit + "\nwave " + Significant(s.Wave.Psd[k]) + " ft\u00b2/Hz";
    } else if (const ResponseOperator* r = MotionResponse(s, m)) {
      const std::optional<double> h = r->Magnitude[k];
      const std::optional<double> c = r->Coherence[k];
      // "-" where there is no wave energy to answer.
      text = "|H| " + (h ? Significant(*h) + " " + motion.ResponseUnit : std::string("-")) +
             "\ncoherence " + (c ? FormatFixed(*c, 0, 2) : std::string("-"));
    } else {
      text = "no response";
    }
    lane.cursor->point1->setCoords(f, 0);
    lane.cursor->point2->setCoords(f, 1);
    // The text stands on the side of the cursor with more room.
    const QCPRange range = lane.rect->axis(QCPAxis::atBottom)->range();
    const bool leftOfCursor = f > range.center();
    lane.value->setText(Q(text));
    lane.value->setPositionAlignment((leftOfCursor ? Qt::AlignRight : Qt::AlignLeft) |
                                     Qt::AlignTop);
    lane.value->position->setCoords(f, 0.03);
  }
}

std::string SpectraFigure::CursorFrequencyText() const {
  return frequencyText_->visible() ? frequencyText_->text().toStdString() : std::string();
}

std::string SpectraFigure::CursorText(int i) const {
  const Lane& lane = lanes_.at(static_cast<std::size_t>(i));
  return lane.value->visible() ? lane.value->text().toStdString() : std::string();
}

QCPAxisRect* SpectraFigure::LaneRect(int i) const {
  return lanes_.at(static_cast<std::size_t>(i)).rect;
}

double SpectraFigure::FrequencyAt(int i, double x) const {
  return LaneRect(i)->axis(QCPAxis::atBottom)->pixelToCoord(x);
}

}  // namespace vrd
