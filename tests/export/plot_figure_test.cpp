// The plot figure on a QCustomPlot that no window holds, as the case book draws it: every curve
// reduced to the plot's pixel columns without losing an extreme, lanes fitted to what they show,
// the state without a run, the view's guards, the cursor's values, the impact marks, the peaks'
// plot and saving by extension.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "../platform/pictures.h"
#include "export/qt/plot_figure.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

constexpr int kWidthPx = 760;
constexpr int kHeightPx = 600;

// A run of `steps` steps 0.01 s apart; curve i is sin(t (i + 1)) (i + 1) with a spike of 40 at
// step steps / 3 on the acceleration and one step without a value (NaN) on the heave.
struct SampleCurves {
  explicit SampleCurves(std::int64_t steps) {
    std::array<std::vector<double>, kPlotCurves> samples;
    for (std::int64_t j = 0; j < steps; ++j) {
      const double t = 0.01 * static_cast<double>(j);
      times.push_back(t);
      for (int i = 0; i < kPlotCurves; ++i) {
        samples[i].push_back(std::sin(t * (i + 1)) * (i + 1));
      }
    }
    spike = steps / 3;
    samples[3][static_cast<std::size_t>(spike)] = 40.0;
    samples[1][static_cast<std::size_t>(steps / 2)] = std::numeric_limits<double>::quiet_NaN();
    const std::array<const char*, kPlotCurves> names{"Speed", "Heave", "Pitch",
                                                     "Vertical acceleration"};
    const std::array<const char*, kPlotCurves> units{"kt", "ft", "deg", "g"};
    for (std::size_t i = 0; i < curves.size(); ++i) {
      curves[i] = PlotCurve{names[i], units[i], BuildPyramid(samples[i])};
    }
  }
  PlotRun Run() const { return PlotRun{"Plots -- SAMPLE", times, &curves}; }

  std::vector<double> times;  // s
  RunCurves curves;
  std::int64_t spike = 0;
};

// The extremes of curve `i`'s stored values over the steps whose time lies in [t0, t1].
std::pair<double, double> Extremes(const SampleCurves& c, int i, double t0, double t1) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  const auto& values = c.curves[static_cast<std::size_t>(i)].Pyramid.Values;
  for (std::size_t j = 0; j < c.times.size(); ++j) {
    if (c.times[j] >= t0 && c.times[j] <= t1 && std::isfinite(values[j])) {
      lo = std::min<double>(lo, values[j]);
      hi = std::max<double>(hi, values[j]);
    }
  }
  return {lo, hi};
}

QCPGraph* Curve(const PlotFigure& f, int i) {
  return f.LaneRect(i)->graphs().front();
}

QString Title(const QCustomPlot& plot) {
  return static_cast<QCPTextElement*>(plot.plotLayout()->element(0, 0))->text();
}

// Sizes the plot as the case book does: a hidden widget gets no resize event, and the first
// redraw lays the lanes out at the size, the second reduces the curves to their width.
void LayOut(PlotFigure& f) {
  f.Plot()->resize(kWidthPx, kHeightPx);
  f.Plot()->setViewport(QRect(0, 0, kWidthPx, kHeightPx));
  f.Redraw();
  f.Redraw();
}

// Over the whole run (far more steps than columns) and over a few steps (fewer than columns),
// every lane holds a point or two per column, keeps the true extremes of the range and spans
// them with a margin of 6 % each side.
TEST(PlotFigure, EveryCurveIsReducedToItsColumnsWithItsExtremes) {
  const SampleCurves c(60000);
  QCustomPlot plot;
  PlotFigure f(plot);
  ASSERT_TRUE(f.SetRun(c.Run()));
  LayOut(f);
  EXPECT_EQ(Title(plot), "Plots -- SAMPLE");
  EXPECT_EQ(f.CursorTimeText(), "");
  const struct {
    const char* name;
    double t0, t1;
    bool everyColumnHoldsSteps;
  } views[] = {{"whole run", 0.0, c.times.back(), true},
               {"around the spike", c.times[c.spike] - 0.25, c.times[c.spike] + 0.25, false}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(f.SetView(v.t0, v.t1));
    const int columns = f.LaneRect(0)->width();
    ASSERT_GT(columns, 500);
    for (int i = 0; i < kPlotCurves; ++i) {
      SCOPED_TRACE(i);
      const auto data = Curve(f, i)->data();
      EXPECT_LE(data->size(), 2 * columns + 2);
      if (v.everyColumnHoldsSteps) {
        EXPECT_GE(data->size(), columns) << "fewer points than the lanes are wide";
      }
      double lo = std::numeric_limits<double>::infinity();
      double hi = -lo;
      for (auto p = data->constBegin(); p != data->constEnd(); ++p) {
        if (p->key >= v.t0 && p->key <= v.t1 && std::isfinite(p->value)) {
          lo = std::min(lo, p->value);
          hi = std::max(hi, p->value);
        }
      }
      const auto [trueLo, trueHi] = Extremes(c, i, v.t0, v.t1);
      EXPECT_EQ(lo, trueLo);
      EXPECT_EQ(hi, trueHi);
      const QCPRange y = f.LaneRect(i)->axis(QCPAxis::atLeft)->range();
      EXPECT_NEAR(y.lower, trueLo - 0.06 * (trueHi - trueLo), 1e-9);
      EXPECT_NEAR(y.upper, trueHi + 0.06 * (trueHi - trueLo), 1e-9);
      const QCPRange x = f.LaneRect(i)->axis(QCPAxis::atBottom)->range();
      EXPECT_DOUBLE_EQ(x.lower, v.t0);
      EXPECT_DOUBLE_EQ(x.upper, v.t1);
    }
  }
  // Around the spike there are fewer steps than columns: each step is a point of its own, with
  // the steps just outside the range so that the line runs to the edges.
  const auto steps = std::count_if(c.times.begin(), c.times.end(),
                                   [&](double t) { return t >= views[1].t0 && t <= views[1].t1; });
  EXPECT_EQ(Curve(f, 3)->data()->size(), steps + 2);
}

// A regular sea on a long run: a sine of 7.3 steps a period, some 80 periods in every pixel
// column. Each column spans (nearly) -1..1, so every lane is a solid band: a pixel of the
// background or of the grid inside it is a white stripe where no data is missing. The picture
// is the widget's own, in device pixels (CTest runs this case again at QT_SCALE_FACTOR=2).
TEST(PlotFigure, ADenseBandHasNoWhiteStripe) {
  constexpr std::int64_t kSteps = 400000;
  std::vector<double> times;
  std::vector<double> sine;
  for (std::int64_t j = 0; j < kSteps; ++j) {
    times.push_back(0.01 * static_cast<double>(j));
    sine.push_back(std::sin(2 * std::numbers::pi * static_cast<double>(j) / 7.3));
  }
  RunCurves curves;
  for (PlotCurve& c : curves) {
    c = PlotCurve{"Sine", "u", BuildPyramid(sine)};
  }
  QCustomPlot plot;
  PlotFigure f(plot);
  ASSERT_TRUE(f.SetRun(PlotRun{"Plots -- DENSE", times, &curves}));
  LayOut(f);
  const QImage picture = plot.grab().toImage();
  const double ratio = picture.devicePixelRatio();  // device pixels per logical one
  const auto device = [ratio](double logical) { return static_cast<int>(logical * ratio); };
  int stripes = 0;
  for (int i = 0; i < kPlotCurves; ++i) {
    const QRect r = f.LaneRect(i)->rect();
    const QCPAxis* y = f.LaneRect(i)->axis(QCPAxis::atLeft);
    // Every column reaches beyond +-0.9 (a period of 7.3 samples misses a crest by at most
    // 1 - cos(pi / 7.3)): the band holds at least -0.85..0.85.
    const int top = static_cast<int>(std::ceil(y->coordToPixel(0.85)));
    const int bottom = static_cast<int>(std::floor(y->coordToPixel(-0.85)));
    ASSERT_GT(bottom - top, 40);
    for (int x = device(r.left() + 1); x < device(r.right()); ++x) {
      for (int row = device(top); row <= device(bottom); ++row) {
        const QColor c = picture.pixelColor(x, row);
        if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
          ++stripes;
          break;
        }
      }
    }
  }
  if (stripes > 0) {
    picture.save(test::BesideTheProgram("dense-band.png"));
  }
  EXPECT_EQ(stripes, 0) << "pixel columns with a white stripe (picture: dense-band.png)";
}

// With nothing to draw the figure says so and shows empty lanes over 0..1 s, whatever it showed
// before; the view and the cursor have nothing to act on.
TEST(PlotFigure, WithoutARunTheLanesAreEmpty) {
  const SampleCurves c(500);
  const std::vector<double> noTimes;
  const struct {
    const char* name;
    PlotRun run;
  } cases[] = {{"no curves", PlotRun{"Plots -- X", c.times, nullptr}},
               {"no steps", PlotRun{"Plots -- X", noTimes, &c.curves}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    QCustomPlot plot;
    PlotFigure f(plot);
    ASSERT_TRUE(f.SetRun(c.Run()));
    f.SetCursor(10);
    EXPECT_FALSE(f.SetRun(k.run));
    EXPECT_FALSE(f.HasRun());
    EXPECT_EQ(Title(plot), "Plots: no run loaded");
    EXPECT_EQ(f.ViewStart(), 0.0);
    EXPECT_EQ(f.ViewEnd(), 1.0);
    EXPECT_FALSE(f.ShowWholeRun());
    f.SetCursor(10);
    EXPECT_EQ(f.CursorTimeText(), "");
    for (int i = 0; i < kPlotCurves; ++i) {
      EXPECT_TRUE(Curve(f, i)->data()->isEmpty()) << i;
    }
  }
}

TEST(PlotFigure, TheViewIgnoresWhatIsNotFiniteAndNeverNarrowsToNothing) {
  const SampleCurves c(500);
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(c.Run());
  ASSERT_TRUE(f.SetView(1.0, 2.0));
  EXPECT_FALSE(f.SetView(std::numeric_limits<double>::quiet_NaN(), 2.0));
  EXPECT_FALSE(f.SetView(1.0, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(f.ViewStart(), 1.0);
  EXPECT_EQ(f.ViewEnd(), 2.0);
  // A range narrower than the narrowest span, even reversed, widens about its middle.
  ASSERT_TRUE(f.SetView(3.0, 3.0 - 1e-9));
  const double middle = 3.0 - 0.5e-9;
  EXPECT_NEAR(f.ViewStart(), middle - kNarrowestSpan / 2, 1e-12);
  EXPECT_NEAR(f.ViewEnd(), middle + kNarrowestSpan / 2, 1e-12);
  // A run of one step: a second from it.
  const std::vector<double> one{7.5};
  ASSERT_TRUE(f.SetRun(PlotRun{"one", one, &c.curves}));
  EXPECT_EQ(f.ViewStart(), 7.5);
  EXPECT_EQ(f.ViewEnd(), 8.5);
}

TEST(PlotFigure, TheCursorShowsTheStepsOwnValues) {
  const SampleCurves c(500);
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(c.Run());
  f.SetCursor(c.spike);
  EXPECT_EQ(f.CursorText(3), "Vertical acceleration 40.000 g");
  EXPECT_EQ(f.CursorTimeText(), "_T = 1.660 s   _JT = 166");
  f.SetCursor(250);  // the heave has no value there
  EXPECT_EQ(f.CursorText(1), "Heave (none) ft");
  f.SetCursor(500);  // past the last step
  EXPECT_EQ(f.CursorText(0), "");
  EXPECT_EQ(f.CursorTimeText(), "");
}

ImpactStats Peaks(int n) {
  ImpactStats s;
  for (int k = 0; k < n; ++k) {
    // Peaks 1.0, 1.1, .. (n - 1) / 10 + 1 g, every 0.1 s, in an order that is not their height's
    // (7 k mod n visits every residue once for the n used here, none a multiple of 7).
    s.Peaks.push_back(Impact{std::int64_t{k} * 10, k * 0.1, 1.0 + ((k * 7) % n) * 0.1});
  }
  s.N = n;
  return s;
}

// Every impact is marked; the highest floor(N/10), the impacts A1/10 averages, again.
TEST(PlotFigure, MarksEveryImpactAndTheHighestTenth) {
  QCustomPlot plot;
  PlotFigure f(plot);
  const struct {
    int n;
    int tenth;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {25, 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.n);
    const ImpactStats s = Peaks(k.n);
    f.MarkImpacts(s);
    EXPECT_EQ(f.ImpactMarks()->data()->size(), k.n);
    ASSERT_EQ(f.HighestTenthMarks()->data()->size(), k.tenth);
    double lowestOfTenth = std::numeric_limits<double>::infinity();
    for (auto p = f.HighestTenthMarks()->data()->constBegin();
         p != f.HighestTenthMarks()->data()->constEnd(); ++p) {
      lowestOfTenth = std::min(lowestOfTenth, p->value);
    }
    const auto higher = std::count_if(s.Peaks.begin(), s.Peaks.end(),
                                      [&](const Impact& i) { return i.PeakG > lowestOfTenth; });
    if (k.tenth > 0) {
      EXPECT_EQ(higher, k.tenth - 1) << "a mark of the tenth is not among the highest";
    }
  }
}

TEST(PlotFigure, PeaksBesideTheRayleighCurveDownToATenthOfTheHighest) {
  QCustomPlot plot;
  LayOutPeaksPlot(plot);
  ASSERT_EQ(plot.graphCount(), 2);
  EXPECT_EQ(plot.yAxis->scaleType(), QCPAxis::stLogarithmic);
  PlotPeaks(plot, Peaks(20));
  EXPECT_EQ(plot.graph(0)->data()->size(), 20);
  EXPECT_EQ(plot.graph(1)->data()->size(), 201);
  // The Rayleigh exceedance starts at certainty.
  EXPECT_DOUBLE_EQ(plot.graph(1)->data()->constBegin()->value, 1.0);
  EXPECT_DOUBLE_EQ(plot.yAxis->range().lower, 0.1 / 20);
  EXPECT_GE(plot.xAxis->range().upper, 1.2 * 2.9);  // the highest peak 2.9 g with room
  // Without impacts: nothing plotted, the axes still sensible.
  PlotPeaks(plot, ImpactStats{});
  EXPECT_TRUE(plot.graph(0)->data()->isEmpty());
  EXPECT_TRUE(plot.graph(1)->data()->isEmpty());
  EXPECT_DOUBLE_EQ(plot.yAxis->range().lower, 1e-3);
}

TEST(PlotFigure, SavesByTheExtensionOnly) {
  const SampleCurves c(500);
  test::TempDir dir;
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(c.Run());
  plot.resize(400, 300);
  const struct {
    const char* name;
    bool saved;
  } cases[] = {{"a.png", true}, {"b.PNG", true},  {"c.svg", true},
               {"d.pdf", true}, {"e.jpg", false}, {"f", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const QString path = QString::fromStdString((dir / k.name).string());
    EXPECT_EQ(SavePlot(plot, path, "title"), k.saved);
    EXPECT_EQ(QFile::exists(path), k.saved);
  }
  EXPECT_EQ(QImage(QString::fromStdString((dir / "b.PNG").string())).size(), QSize(400, 300));
}

}  // namespace
}  // namespace vrd
