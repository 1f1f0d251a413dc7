// The operating limits' diagram drawn without a window: a line per sea state and heading through
// the permitted speeds, every run a point at its speed, filled when it meets every criterion and
// open when it fails one, an arrow up or down for a limit above or below the series; and the run
// under the mouse with what its point says.
#include "export/qt/limits_figure.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QImage>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../platform/pictures.h"

namespace vrd {
namespace {

SeriesRow Row(const std::string& name, double heightFt, SeaHeading heading, double speedKt,
              double a110) {
  SeriesRow r;
  r.Name = name;
  r.Ok = true;
  r.SeaStateName = "Random Sea";
  r.Heading = heading;
  r.WaveHeightFt = heightFt;
  RunFigures f;
  f.Stats.Steps = 100;
  FigureAt("speed_kt.mean")->Set(f, speedKt);
  FigureAt("impacts.a1_10_g")->Set(f, a110);
  r.Stats = f.Stats;
  return r;
}

// Head seas of 1 ft (no run fails: above the series), 2 ft (crossed between 20 and 30 kt) and
// 4 ft (the slowest fails: below the series), and following seas of 2 ft, under A1/10 <= 1.5 g.
OperatingLimits Sample() {
  const std::vector<SeriesRow> rows{
      Row("H1A", 1, SeaHeading::Head, 20, 0.5),      Row("H1B", 1, SeaHeading::Head, 30, 0.9),
      Row("H2A", 2, SeaHeading::Head, 20, 1.0),      Row("H2B", 2, SeaHeading::Head, 30, 2.0),
      Row("H4A", 4, SeaHeading::Head, 20, 1.8),      Row("H4B", 4, SeaHeading::Head, 30, 2.6),
      Row("F2A", 2, SeaHeading::Following, 25, 0.7),
  };
  return ComputeLimits(rows, std::vector{ParseCriterion("impacts.a1_10_g<=1.5")});
}

QPointF PixelOf(const QCustomPlot& plot, double x, double y) {
  return {plot.axisRect()->axis(QCPAxis::atBottom)->coordToPixel(x),
          plot.axisRect()->axis(QCPAxis::atLeft)->coordToPixel(y)};
}

// The pixel of a run's point, looked for along its speed near its condition's height (the lines
// that share a height have their runs set a little apart sideways): where LimitsRunAt names that
// run within half a pixel. None when it names it nowhere.
std::optional<QPointF> PointOf(const QCustomPlot& plot, const OperatingLimits& limits,
                               const LimitsRunRef& ref) {
  const LimitCondition& c = limits.Conditions.at(ref.Condition);
  for (double dx = -0.2; dx <= 0.2; dx += 0.001) {
    const QPointF p = PixelOf(plot, *c.WaveHeightFt + dx, *c.Runs.at(ref.Run).SpeedKt);
    const auto at = LimitsRunAt(plot, limits, p, 0.5);
    if (at && at->Condition == ref.Condition && at->Run == ref.Run) {
      return p;
    }
  }
  return std::nullopt;
}

TEST(LimitsFigure, LinesRunsAndArrows) {
  const OperatingLimits limits = Sample();
  QCustomPlot plot;
  plot.resize(800, 560);
  PlotLimits(plot, limits, "Operating limits: impacts.a1_10_g<=1.5");
  plot.replot();

  // A line for head seas and one for following seas, through the permitted speeds.
  std::vector<QCPGraph*> lines;
  for (int i = 0; i < plot.graphCount(); ++i) {
    if (plot.graph(i)->lineStyle() != QCPGraph::lsNone) {
      lines.push_back(plot.graph(i));
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->name(), "Random Sea, head");
  EXPECT_EQ(lines[1]->name(), "Random Sea, following");
  ASSERT_EQ(lines[0]->data()->size(), 3);
  EXPECT_DOUBLE_EQ(lines[0]->data()->at(0)->value, 30);  // above the series: its fastest run
  EXPECT_DOUBLE_EQ(lines[0]->data()->at(1)->value, 25);  // 1.5 g halfway from 1.0 to 2.0
  EXPECT_DOUBLE_EQ(lines[0]->data()->at(2)->value, 20);  // below the series: its slowest run

  // An arrow up from each limit above the series (head seas of 1 ft, following seas of 2 ft),
  // one down from the limit below it (head seas of 4 ft).
  ASSERT_EQ(plot.itemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    auto* arrow = qobject_cast<QCPItemLine*>(plot.item(i));
    ASSERT_NE(arrow, nullptr);
    const QPointF from = arrow->start->pixelPosition();
    const QPointF to = arrow->end->pixelPosition();
    EXPECT_NEAR(from.x(), to.x(), 0.5);
    const bool up = arrow->start->coords().x() != 4;
    EXPECT_EQ(to.y() < from.y() - 10, up);  // pixels grow downwards
    EXPECT_EQ(to.y() > from.y() + 10, !up);
  }

  // The runs as pictures: a run that meets the criterion is a filled mark, one that fails it an
  // open one (white inside).
  const QImage image = plot.toPixmap(800, 560).toImage();
  const auto centre = [&](const LimitsRunRef& ref) {
    const std::optional<QPointF> p = PointOf(plot, limits, ref);
    EXPECT_TRUE(p) << "no point of the run";
    return p ? image.pixelColor(p->toPoint()) : QColor();
  };
  // H2A (condition 1: head seas, 2 ft; run 0) passes, H2B (run 1) fails.
  ASSERT_EQ(limits.Conditions[1].Runs[0].Name, "H2A");
  const QColor filled = centre(LimitsRunRef{1, 0});
  const QColor open = centre(LimitsRunRef{1, 1});
  EXPECT_LT(filled.lightness(), 200) << filled.name().toStdString();
  EXPECT_GT(open.lightness(), 240) << open.name().toStdString();
  if (HasFailure()) {
    image.save(test::BesideTheProgram("limits_figure.png"));
  }
}

// The run under the mouse: the nearest point within the radius, none beyond; and what its point
// says: its speed, each criterion's figure with its unit and whether it meets it.
TEST(LimitsFigure, TheRunUnderTheMouseAndItsTip) {
  const OperatingLimits limits = Sample();
  QCustomPlot plot;
  plot.resize(800, 560);
  PlotLimits(plot, limits, "limits");
  plot.replot();
  std::size_t found = 0;
  for (std::size_t c = 0; c < limits.Conditions.size(); ++c) {
    for (std::size_t r = 0; r < limits.Conditions[c].Runs.size(); ++r) {
      found += PointOf(plot, limits, LimitsRunRef{c, r}) ? 1 : 0;
    }
  }
  EXPECT_EQ(found, 7u);  // every run can be pointed at
  EXPECT_FALSE(LimitsRunAt(plot, limits, PixelOf(plot, 3, 10)));

  ASSERT_EQ(limits.Conditions[1].Runs[1].Name, "H2B");
  EXPECT_EQ(LimitsRunTip(limits, LimitsRunRef{1, 1}).toStdString(),
            "H2B: 30.00 kt\nimpacts.a1_10_g<=1.5: 2.000 g (fails it)");
  EXPECT_EQ(LimitsRunTip(limits, LimitsRunRef{1, 0}).toStdString(),
            "H2A: 20.00 kt\nimpacts.a1_10_g<=1.5: 1.000 g (meets it)");
}

}  // namespace
}  // namespace vrd
