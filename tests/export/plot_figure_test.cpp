// The plot figure on a QCustomPlot that no window holds, as the case book draws it: every curve
// reduced to the plot's pixel columns without losing an extreme, lanes fitted to what they show,
// the state without a run, the view's guards, the cursor's values, the impact marks, the peaks'
// plot and saving by extension.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "../platform/pictures.h"
#include "core/numbers.h"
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
  return f.Curve(i);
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
// them with a margin of 6 % each side, or room for a mark where that is wider.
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
    f.SetView(v.t0, v.t1);  // false for the whole run: already in view
    ASSERT_EQ(f.ViewStart(), v.t0);
    ASSERT_EQ(f.ViewEnd(), v.t1);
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
      // The same margin either side: 6 % of the range, or more where the lane is too low for
      // a mark's room in that, and then just that room.
      const QCPAxis* yAxis = f.LaneRect(i)->axis(QCPAxis::atLeft);
      const QCPRange y = yAxis->range();
      const double pad = y.upper - trueHi;
      EXPECT_NEAR(trueLo - y.lower, pad, 1e-9);
      EXPECT_GE(pad, 0.06 * (trueHi - trueLo) - 1e-9);
      const double roomAbove = yAxis->coordToPixel(trueHi) - yAxis->coordToPixel(y.upper);
      EXPECT_GE(roomAbove, PlotFigure::kMarkRoomPx - 1e-6);
      if (pad > 0.06 * (trueHi - trueLo) + 1e-9) {
        EXPECT_NEAR(roomAbove, PlotFigure::kMarkRoomPx, 1e-6) << "a margin wider than needed";
      }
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

// A regular sea on a long run: a sine of 7.3 steps a period in every curve, some 80 periods in
// every pixel column of a plot 760 pixels wide, so that each column spans (nearly) -1..1.
struct DenseSine {
  DenseSine() {
    constexpr std::int64_t kSteps = 400000;
    std::vector<double> sine;
    for (std::int64_t j = 0; j < kSteps; ++j) {
      times.push_back(0.01 * static_cast<double>(j));
      sine.push_back(std::sin(2 * std::numbers::pi * static_cast<double>(j) / 7.3));
    }
    const std::array<const char*, kPlotCurves> names{"Speed", "Heave", "Pitch",
                                                     "Vertical acceleration"};
    for (std::size_t i = 0; i < curves.size(); ++i) {
      curves[i] = PlotCurve{names[i], "u", BuildPyramid(sine)};
    }
  }
  PlotRun Run() const { return PlotRun{"Plots -- DENSE", times, &curves}; }

  std::vector<double> times;  // s
  RunCurves curves;
};

// The pixel columns of a dense band drawn in `colour` (from the first column of that colour to
// the last) that hold less than 80 % as many pixels of it as the fullest: white stripes. A
// column's extremes are within 5 % of -1..1 (a period of 7.3 samples misses a crest by at most
// 1 - cos(pi / 7.3)), and the axes' ticks cover a few pixels of the first columns.
int Stripes(const QImage& picture, QColor colour) {
  std::vector<int> count(static_cast<std::size_t>(picture.width()), 0);
  for (int x = 0; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) {
      count[static_cast<std::size_t>(x)] += picture.pixelColor(x, y) == colour ? 1 : 0;
    }
  }
  const auto first = std::find_if(count.begin(), count.end(), [](int n) { return n > 0; });
  const auto last = std::find_if(count.rbegin(), count.rend(), [](int n) { return n > 0; }).base();
  if (first >= last) {
    return 0;
  }
  const int fullest = *std::max_element(first, last);
  return static_cast<int>(std::count_if(first, last, [&](int n) { return n < fullest * 8 / 10; }));
}

const std::array<QColor, kPlotCurves> kCurveColours{QColor(0, 90, 170), QColor(0, 130, 60),
                                                    QColor(170, 80, 0), QColor(150, 0, 120)};

// Every lane of the dense run is a solid band: no white stripe where no data is missing. The
// picture is the widget's own, in device pixels (CTest runs this case again at
// QT_SCALE_FACTOR=2, two device pixels per logical one).
TEST(PlotFigure, ADenseBandHasNoWhiteStripe) {
  const DenseSine run;
  QCustomPlot plot;
  PlotFigure f(plot);
  ASSERT_TRUE(f.SetRun(run.Run()));
  LayOut(f);
  const QImage picture = plot.grab().toImage();
  for (int i = 0; i < kPlotCurves; ++i) {
    const int stripes = Stripes(picture, kCurveColours[static_cast<std::size_t>(i)]);
    if (stripes > 0) {
      picture.save(test::BesideTheProgram("dense-band.png"));
    }
    EXPECT_EQ(stripes, 0) << "lane " << i << ": white stripes (picture: dense-band.png)";
  }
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
    ImpactStats one;
    one.Peaks.push_back(Impact{10, 0.1, 2.0});
    one.N = 1;
    f.MarkImpacts(one);
    ASSERT_EQ(f.ImpactMarks()->data()->size(), 1);
    EXPECT_FALSE(f.SetRun(k.run));
    EXPECT_FALSE(f.HasRun());
    EXPECT_EQ(Title(plot), "Plots: no run loaded");
    EXPECT_EQ(f.ViewStart(), 0.0);
    EXPECT_EQ(f.ViewEnd(), 1.0);
    // No figure of the run before on any axis.
    for (int i = 0; i < kPlotCurves; ++i) {
      EXPECT_FALSE(f.LaneRect(i)->axis(QCPAxis::atLeft)->tickLabels()) << i;
      EXPECT_FALSE(f.LaneRect(i)->axis(QCPAxis::atBottom)->tickLabels()) << i;
      EXPECT_EQ(f.LaneRect(i)->axis(QCPAxis::atBottom)->range(), QCPRange(0, 1)) << i;
    }
    EXPECT_EQ(f.ImpactMarks()->data()->size(), 0);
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
  // The view stays inside the run (0 .. 4.99 s), the wheel or a pan cannot leave it.
  const struct {
    const char* name;
    double t0, t1, shownT0, shownT1;
  } clamps[] = {{"before the run", -18.0, -12.0, 0.0, 4.99},
                {"across the start", -0.5, 0.5, 0.0, 1.0},
                {"across the end", 4.5, 5.5, 3.99, 4.99},
                {"wider than the run", -10.0, 20.0, 0.0, 4.99},
                {"inside", 1.0, 1.5, 1.0, 1.5}};
  for (const auto& k : clamps) {
    SCOPED_TRACE(k.name);
    f.SetView(k.t0, k.t1);
    EXPECT_NEAR(f.ViewStart(), k.shownT0, 1e-12);
    EXPECT_NEAR(f.ViewEnd(), k.shownT1, 1e-12);
  }
  // A run of one step: a second from it.
  const std::vector<double> one{7.5};
  ASSERT_TRUE(f.SetRun(PlotRun{"one", one, &c.curves}));
  EXPECT_EQ(f.ViewStart(), 7.5);
  EXPECT_EQ(f.ViewEnd(), 8.5);
}

// The cursor's values stand in the strips above the lanes and its time at the right of the
// title: none covers a lane, where the curves and the marks are, on either side of the cursor.
TEST(PlotFigure, TheCursorsValuesCoverNoLane) {
  const SampleCurves c(500);
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(c.Run());
  LayOut(f);
  for (const std::int64_t jt : {std::int64_t{30}, c.spike, std::int64_t{470}}) {
    SCOPED_TRACE(jt);
    f.SetCursor(jt);
    plot.replot();
    std::vector<QCPItemText*> labels{f.CursorTimeLabel()};
    for (int i = 0; i < kPlotCurves; ++i) {
      labels.push_back(f.CursorLabel(i));
    }
    for (QCPItemText* label : labels) {
      ASSERT_TRUE(label->visible());
      const QRectF box(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition());
      for (int i = 0; i < kPlotCurves; ++i) {
        // A lane's area as its axes draw it: from its upper edge (top - 1) to its bottom.
        const QRect lane = f.LaneRect(i)->rect();
        const QRectF area(lane.left(), lane.top() - 1, lane.width(), lane.height());
        EXPECT_FALSE(box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(area))
            << label->text().toStdString() << " covers lane " << i << ": " << box.top() << ".."
            << box.bottom() << " over " << area.top() << ".." << area.bottom();
      }
    }
  }
  // A cursor outside the view has no values beside it; its time and step are still shown.
  f.SetView(3.0, 4.0);
  f.SetCursor(30);
  EXPECT_EQ(f.CursorText(0), "");
  EXPECT_EQ(f.CursorTimeText(), "_T = 0.300 s   _JT = 30");
}

// Pages laid end to end from the view's start, as an oscilloscope's sweeps.
TEST(PlotFigure, ThePageOfATimeStartsAWholeNumberOfWidthsFromTheView) {
  const struct {
    const char* name;
    double t, start;
  } cases[] = {{"inside", 12.0, 10.0},
               {"at the right edge", 15.0, 15.0},
               {"a page on", 17.5, 15.0},
               {"three pages on", 27.0, 25.0},
               {"a page back", 7.0, 5.0},
               {"at the left edge", 10.0, 10.0},
               {"just before the end", std::nextafter(15.0, 0.0), 10.0}};
  for (const auto& k : cases) {
    EXPECT_DOUBLE_EQ(PageStart(k.t, 10.0, 15.0), k.start) << k.name;
  }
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

// Impacts far enough apart are all marked; the highest floor(N/10), the impacts A1/10
// averages, again.
TEST(PlotFigure, MarksEveryImpactAndTheHighestTenth) {
  const SampleCurves c(500);  // 0 .. 4.99 s: the impacts 0.1 s (some 14 pixels) apart
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(c.Run());
  LayOut(f);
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

// A long run's impacts, some 4 in every pixel column of the whole run: the marks thin out to
// one in any kMarkSpacingPx pixels, none left out for a lower one; zoomed in, every impact has
// room and is marked.
TEST(PlotFigure, ImpactMarksThinOutWithTheZoomTheHighestKept) {
  const SampleCurves c(60000);  // 0 .. 599.99 s
  ImpactStats s;
  for (int k = 0; k < 3000; ++k) {
    // Every 0.2 s, heights in an order that is not their time's.
    s.Peaks.push_back(Impact{std::int64_t{k} * 20, k * 0.2, 1.0 + ((k * 7919) % 3001) * 1e-3});
  }
  s.N = static_cast<int>(s.Peaks.size());
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(c.Run());
  LayOut(f);
  f.MarkImpacts(s);
  const QCPAxis* time = f.LaneRect(3)->axis(QCPAxis::atBottom);
  const int width = f.LaneRect(3)->width();
  std::vector<std::pair<double, double>> marks;  // pixel, g
  for (auto p = f.ImpactMarks()->data()->constBegin(); p != f.ImpactMarks()->data()->constEnd();
       ++p) {
    marks.emplace_back(time->coordToPixel(p->key), p->value);
  }
  ASSERT_FALSE(marks.empty());
  EXPECT_LE(marks.size(), static_cast<std::size_t>(width / PlotFigure::kMarkSpacingPx + 1));
  // One mark in any kMarkSpacingPx pixels (a pixel column apart, give or take its rounding).
  std::sort(marks.begin(), marks.end());
  for (std::size_t k = 1; k < marks.size(); ++k) {
    EXPECT_GT(marks[k].first - marks[k - 1].first, PlotFigure::kMarkSpacingPx - 1.0) << k;
  }
  // An impact without a mark has a mark at least as high within the spacing.
  for (const Impact& i : s.Peaks) {
    const double x = time->coordToPixel(i.T);
    const bool covered = std::any_of(marks.begin(), marks.end(), [&](const auto& m) {
      return std::abs(m.first - x) < PlotFigure::kMarkSpacingPx + 1.0 && m.second >= i.PeakG;
    });
    ASSERT_TRUE(covered) << "no mark for the impact at " << i.T << " s, " << i.PeakG << " g";
  }
  // The highest impact is among the marks of the highest tenth.
  const double highest = HighestImpacts(s, 1).front().PeakG;
  bool highestMarked = false;
  for (auto p = f.HighestTenthMarks()->data()->constBegin();
       p != f.HighestTenthMarks()->data()->constEnd(); ++p) {
    highestMarked = highestMarked || p->value == highest;
  }
  EXPECT_TRUE(highestMarked);
  // Zoomed to 100 .. 110 s: 51 impacts some 14 pixels apart, every one marked.
  f.SetView(100.0, 110.0);
  EXPECT_EQ(f.ImpactMarks()->data()->size(), 51);
  EXPECT_DOUBLE_EQ(f.ImpactMarks()->data()->constBegin()->key, 100.0);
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

// Saved at a size of the user's, the figure is drawn for that size (a dense band stays solid at
// 1,300 pixels where the screen has 700) without the cursor and its values; the figure on
// screen is as it was.
TEST(PlotFigure, SavesAtAChosenSizeWithoutTheCursor) {
  const DenseSine run;
  test::TempDir dir;
  QCustomPlot plot;
  PlotFigure f(plot);
  f.SetRun(run.Run());
  LayOut(f);
  f.SetCursor(150000);
  const int columns = f.LaneRect(0)->width();
  const QString png = QString::fromStdString((dir / "D10LONG-plots.png").string());
  ASSERT_TRUE(f.Save(png, QSize(1300, 500), "Plots -- DENSE"));
  const QImage picture(png);
  ASSERT_EQ(picture.size(), QSize(1300, 500));
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  for (int i = 0; i < kPlotCurves; ++i) {
    const int stripes = Stripes(rgb, kCurveColours[static_cast<std::size_t>(i)]);
    if (stripes > 0) {
      picture.save(test::BesideTheProgram("saved-band.png"));
    }
    EXPECT_EQ(stripes, 0) << "lane " << i << " (picture: saved-band.png)";
  }
  long cursor = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      cursor += rgb.pixelColor(x, y) == QColor(200, 0, 0) ? 1 : 0;
    }
  }
  EXPECT_EQ(cursor, 0) << "the cursor's red in the saved picture";
  // On screen: the lanes, their columns and the cursor as before.
  EXPECT_EQ(f.LaneRect(0)->width(), columns);
  EXPECT_LE(Curve(f, 0)->data()->size(), 2 * columns + 2);
  EXPECT_EQ(f.CursorText(0),
            "Speed " + FormatFixed(std::sin(2 * std::numbers::pi * 150000 / 7.3), 0, 3) + " u");
  // A drawing at a size of its own.
  const QString pdf = QString::fromStdString((dir / "D10LONG-plots.pdf").string());
  ASSERT_TRUE(f.Save(pdf, QSize(900, 600), "Plots -- DENSE"));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(8).startsWith("%PDF"));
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

// A hundred thousand peaks: the kExceedanceTail highest are each marked, and every peak left
// out lies beside a mark, within a small fraction of a pixel of it on both axes; the marks come
// lowest peak first, as the axis runs.
TEST(PlotFigure, ALongRunsPeaksAreThinnedToWhatCanBeToldApart) {
  constexpr int kPeaks = 100000;
  ImpactStats s;
  for (int k = 0; k < kPeaks; ++k) {
    // Heights spread as a long run's are: many low peaks, few high ones.
    const double u = (((k * 7919) % kPeaks) + 0.5) / kPeaks;
    s.Peaks.push_back(Impact{k, 0.01 * k, 0.8 * std::sqrt(-std::log(u))});
  }
  QCustomPlot plot;
  LayOutPeaksPlot(plot);
  PlotPeaks(plot, s);
  const auto* marks = plot.graph(0)->data().data();
  const auto highest = HighestImpacts(s, s.Peaks.size());
  ASSERT_GT(marks->size(), 1000);
  EXPECT_LT(marks->size(), 10000);
  // The highest thousand, each one.
  for (int k = 0; k < 1000; ++k) {
    const auto& mark = *(marks->constEnd() - 1 - k);
    EXPECT_EQ(mark.key, highest[static_cast<std::size_t>(k)].PeakG) << k;
    EXPECT_DOUBLE_EQ(mark.value, double(k + 1) / kPeaks) << k;
  }
  EXPECT_DOUBLE_EQ(marks->constBegin()->value, 1.0);  // the lowest peak, which all reach
  EXPECT_TRUE(std::is_sorted(marks->constBegin(), marks->constEnd(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  // Each peak left out: the mark kept last before it (higher) is within 0.2 % in probability
  // and 1/4000 of the axis in g.
  const double column = 1.2 * highest.front().PeakG / 4000;
  auto mark = marks->constEnd() - 1;
  for (std::size_t k = 0; k < highest.size(); ++k) {
    const double p = double(k + 1) / kPeaks;
    while (mark != marks->constBegin() && (mark - 1)->value <= p) {
      --mark;
    }
    ASSERT_LE(p, mark->value * 1.002 + 1e-15) << k;
    ASSERT_GE(highest[k].PeakG, mark->key - column) << k;
  }
}

// A plot filled while hidden is drawn when it is shown, not before; one on screen at the next
// turn of the event loop.
TEST(PlotFigure, AHiddenPlotIsDrawnWhenShown) {
  QCustomPlot plot;
  plot.resize(300, 200);
  QApplication::processEvents();  // whatever the new plot queued for itself
  int drawn = 0;
  QObject::connect(&plot, &QCustomPlot::afterReplot, [&] { ++drawn; });
  QueueReplot(plot);
  QueueReplot(plot);
  QApplication::processEvents();
  EXPECT_EQ(drawn, 0);
  plot.show();
  QApplication::processEvents();
  const int whenShown = drawn;
  EXPECT_GE(whenShown, 1);
  QueueReplot(plot);
  QueueReplot(plot);
  QApplication::processEvents();
  EXPECT_EQ(drawn, whenShown + 1);  // the two asked for at once drawn once
}

}  // namespace
}  // namespace vrd
