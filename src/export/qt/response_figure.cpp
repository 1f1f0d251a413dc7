// The response of the motions to the wave on a QCustomPlot; see response_figure.h.
#include "export/qt/response_figure.h"

#include <qcustomplot.h>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace vrd {

namespace {

const QColor kCoherenceFill(205, 205, 205, 150);
const QColor kCoherenceLine(160, 160, 160);

struct Lane {
  const char* Label;  // the magnitude's axis, with its unit
  QColor Colour;      // the plots' colour of the motion
};
// Heave, pitch and acceleration in the colours the plots give them.
const std::array<Lane, 3> kLanes{Lane{"Heave (ft/ft)", QColor(0, 130, 60)},
                                 Lane{"Pitch (deg/ft)", QColor(170, 80, 0)},
                                 Lane{"Vert. accel. (g/ft)", QColor(150, 0, 120)}};

// An empty figure is drawn as a gap: NaN is the plot's mark for "no point here".
double OrGap(const std::optional<double>& v) {
  return v ? *v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

double ResponseUpperHz(const RunSpectra& s) {
  const double nyquist = s.FsHz / 2;
  if (!s.Response || s.FrequencyHz.size() < 2) {
    return nyquist;
  }
  // The highest frequency with a response, and the wave's peak (k >= 1).
  double highest = 0;
  std::size_t peak = 1;
  for (std::size_t k = 1; k < s.FrequencyHz.size(); ++k) {
    if (s.Response->Heave.Magnitude[k]) {
      highest = s.FrequencyHz[k];
    }
    peak = s.Wave.Psd[k] > s.Wave.Psd[peak] ? k : peak;
  }
  return std::min(nyquist, std::max(1.25 * highest, 2 * s.FrequencyHz[peak]));
}

void PlotResponse(QCustomPlot& plot, const RunSpectra& s, const QString& title) {
  plot.clearPlottables();
  plot.clearItems();
  plot.plotLayout()->clear();
  // One polyline call a curve, as the plots draw theirs.
  plot.setPlottingHint(QCP::phFastPolylines, false);

  plot.setAutoAddPlottableToLegend(false);

  QFont titleFont = plot.font();
  titleFont.setBold(true);
  plot.plotLayout()->addElement(
      0, 0,
      new QCPTextElement(&plot, s.Response ? title : title + " (a flat sea: no response)",
                         titleFont));
  // The legend in a row of its own under the title, clear of the curves.
  auto* legend = new QCPLegend;
  legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  legend->setBorderPen(Qt::NoPen);
  legend->setBrush(Qt::NoBrush);
  plot.plotLayout()->addElement(1, 0, legend);
  plot.plotLayout()->setRowStretchFactor(1, 0.001);
  legend->setLayer("legend");
  constexpr int kFirstLane = 2;  // layout row of the first lane

  const double upper = ResponseUpperHz(s);
  const std::array<const ResponseOperator*, 3> responses =
      s.Response ? std::array<const ResponseOperator*, 3>{&s.Response->Heave, &s.Response->Pitch,
                                                          &s.Response->Accel}
                 : std::array<const ResponseOperator*, 3>{};
  auto* margins = new QCPMarginGroup(&plot);
  for (std::size_t i = 0; i < kLanes.size(); ++i) {
    auto* rect = new QCPAxisRect(&plot);
    plot.plotLayout()->addElement(static_cast<int>(i) + kFirstLane, 0, rect);
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    if (i + 1 == kLanes.size()) {
      rect->axis(QCPAxis::atBottom)->setLabel("Frequency of encounter (Hz)");
    }
    const ResponseGraphs graphs =
        DrawResponseLane(plot, *rect, s, responses[i], static_cast<ResponseLane>(i), upper);
    if (i == 0 && graphs.Magnitude != nullptr) {
      graphs.Magnitude->addToLegend(legend);
      graphs.Coherence->addToLegend(legend);
    }
  }
}

ResponseGraphs DrawResponseLane(QCustomPlot& plot, QCPAxisRect& rect, const RunSpectra& s,
                                const ResponseOperator* r, ResponseLane lane, double upperHz) {
  const Lane& look = kLanes.at(static_cast<std::size_t>(lane));
  QCPAxis* x = rect.axis(QCPAxis::atBottom);
  QCPAxis* y = rect.axis(QCPAxis::atLeft);
  QCPAxis* coherenceAxis = rect.axis(QCPAxis::atRight);
  coherenceAxis->setVisible(true);
  coherenceAxis->setTickLabels(true);
  coherenceAxis->setRange(0, 1.05);
  coherenceAxis->setLabel("Coherence");
  y->setLabel(look.Label);
  x->setRange(0, upperHz);
  for (QCPAxis* a : {x, y}) {
    a->grid()->setPen(QPen(QColor(222, 222, 222), 0, Qt::SolidLine));
  }
  if (r == nullptr) {
    y->setRange(0, 1);
    return {};
  }
  // The coherence first, so that the magnitude is drawn over its shade.
  QCPGraph* coherence = plot.addGraph(x, coherenceAxis);
  coherence->setPen(QPen(kCoherenceLine, 0));
  coherence->setBrush(kCoherenceFill);
  coherence->setName("Coherence (right axis)");
  QCPGraph* magnitude = plot.addGraph(x, y);
  magnitude->setPen(QPen(look.Colour, 1.5));
  magnitude->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, look.Colour, 3.5));
  magnitude->setName("Response magnitude |H|");
  QVector<double> f, h, c;
  double top = 0;
  for (std::size_t k = 0; k < s.FrequencyHz.size() && s.FrequencyHz[k] <= upperHz; ++k) {
    f.push_back(s.FrequencyHz[k]);
    h.push_back(OrGap(r->Magnitude[k]));
    c.push_back(OrGap(r->Coherence[k]));
    top = std::max(top, r->Magnitude[k].value_or(0.0));
  }
  magnitude->setData(f, h, true);
  coherence->setData(f, c, true);
  y->setRange(0, top > 0 ? 1.15 * top : 1.0);
  return {magnitude, coherence};
}

}  // namespace vrd
