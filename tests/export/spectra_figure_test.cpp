// The spectra figure drawn without a window: which curves mark their frequencies.
#include "export/qt/spectra_figure.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>

namespace vrd {
namespace {

// 1,025 frequencies 0 .. 10 Hz, df = 1/102.4 Hz; a wave and motions peaked at 0.5 Hz, and the
// motions' response to it with its coherence.
RunSpectra Peaked() {
  RunSpectra s;
  s.FsHz = 20;
  s.Segment = 2048;
  s.Segments = 10;
  s.Samples = 11264;
  s.DfHz = s.FsHz / double(s.Segment);
  MotionResponses response;
  for (int k = 0; k <= 1024; ++k) {
    const double f = k * s.DfHz;
    const double density = std::exp(-std::pow((f - 0.5) / 0.1, 2)) + 1e-9;
    s.FrequencyHz.push_back(f);
    for (SeriesSpectrum* series : {&s.Heave, &s.Pitch, &s.Accel, &s.Wave}) {
      series->Psd.push_back(density);
    }
    for (ResponseOperator* r : {&response.Heave, &response.Pitch, &response.Accel}) {
      const bool answered = density > 1e-3;
      r->Magnitude.push_back(answered ? std::optional(1.0) : std::nullopt);
      r->PhaseDeg.push_back(answered ? std::optional(0.0) : std::nullopt);
      r->Coherence.push_back(answered ? std::optional(0.9) : std::nullopt);
    }
  }
  s.Response = response;
  return s;
}

QCPScatterStyle::ScatterShape Marks(const QCPGraph* g) {
  return g->scatterStyle().shape();
}

// Every curve marks each frequency only while few are in view: across the band drawn the marks
// would merge into a band of their own (and cost a long run's redraw dearly); zoomed in, the
// densities and the responses show each estimate again.
TEST(SpectraFigure, CurvesMarkTheirFrequenciesOnlyWhileFewAreInView) {
  QCustomPlot plot;
  plot.resize(900, 700);
  SpectraFigure figure(plot);
  figure.SetSpectra(Peaked(), "R1");
  // The graphs of a lane's axis rect: the densities' (left) and the responses' (right column).
  const auto graphsOf = [&](int lane) { return figure.LaneRect(lane)->graphs(); };
  const auto widen = [&](int lane, double upper) {
    figure.LaneRect(lane)->axis(QCPAxis::atBottom)->setRange(0, upper);
  };
  widen(0, 5);  // 512 frequencies in view
  widen(3, 5);
  for (const int lane : {0, 1, 2, 3, 4, 5}) {
    for (const QCPGraph* g : graphsOf(lane)) {
      if (g->brush().style() == Qt::NoBrush) {  // the coherence is a shade, never marked
        EXPECT_EQ(Marks(g), QCPScatterStyle::ssNone) << lane << " " << g->name().toStdString();
      }
    }
  }
  widen(0, 1);  // 103 frequencies: marked
  widen(3, 1);
  int marked = 0;
  for (const int lane : {0, 1, 2, 3, 4, 5}) {
    for (const QCPGraph* g : graphsOf(lane)) {
      if (g->brush().style() == Qt::NoBrush) {
        EXPECT_NE(Marks(g), QCPScatterStyle::ssNone) << lane << " " << g->name().toStdString();
        ++marked;
      }
    }
  }
  EXPECT_EQ(marked, 3 * 2 + 3);  // a motion and the wave in each density lane, |H| in each other
}

}  // namespace
}  // namespace vrd
