// The operating limits on a QCustomPlot; see limits_figure.h.
#include "export/qt/limits_figure.h"

#include <qcustomplot.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis/stats.h"
#include "video/qt/qt_text.h"

namespace vrd {

namespace {

// The lines' colours, one per sea state and heading in the order they first come.
const std::array<QColor, 6> kLineColours{QColor(0, 90, 170),  QColor(200, 60, 0),
                                         QColor(0, 130, 60),  QColor(150, 0, 120),
                                         QColor(120, 100, 0), QColor(0, 140, 150)};
const QColor kKeyColour(60, 60, 60);

// Sideways spacing of the runs of the lines that share a height, as a share of the height axis.
constexpr double kSpreadShare = 0.012;
// The arrow of a limit above or below the series, pixels.
constexpr double kArrowPx = 26;
constexpr double kRunMarkPx = 7;
constexpr double kLimitMarkPx = 9;

// The line of a condition: its sea state and heading.
std::pair<std::string, int> LineKey(const LimitCondition& c) {
  return {c.SeaState, !c.Heading ? 0 : (*c.Heading == SeaHeading::Head ? 1 : 2)};
}

QString LineName(const LimitCondition& c) {
  return Q(c.SeaState) + (c.Heading ? Q(std::string(", ") + HeadingName(*c.Heading)) : "");
}

// Where the figure puts things: each condition's line, and the height axis's extent.
struct Layout {
  std::vector<std::size_t> LineOf;  // per condition
  std::size_t Lines = 0;
  double TopFt = 1;  // ft, the highest wave height (1 ft without one)
};

Layout LayoutOf(const OperatingLimits& limits) {
  Layout l;
  std::vector<std::pair<std::string, int>> keys;
  for (const LimitCondition& c : limits.Conditions) {
    const auto key = LineKey(c);
    const auto at = std::find(keys.begin(), keys.end(), key);
    l.LineOf.push_back(static_cast<std::size_t>(at - keys.begin()));
    if (at == keys.end()) {
      keys.push_back(key);
    }
    l.TopFt = std::max(l.TopFt, c.WaveHeightFt.value_or(0.0));
  }
  l.Lines = keys.size();
  return l;
}

double HeightOf(const LimitCondition& c) {
  return c.WaveHeightFt.value_or(0.0);  // flat water at 0 ft
}

// The height a run's point stands at: its condition's, moved sideways by its line's place.
double RunX(const Layout& l, std::size_t condition, const LimitCondition& c) {
  const double offset =
      static_cast<double>(l.LineOf[condition]) - (static_cast<double>(l.Lines) - 1) / 2;
  return HeightOf(c) + offset * kSpreadShare * l.TopFt * 1.15;
}

QCPScatterStyle RunMark(const QColor& colour, bool meets, bool fails) {
  if (fails) {
    return QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(colour, 1.3), Qt::white, kRunMarkPx);
  }
  if (meets) {
    return QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(colour, 1.3), colour, kRunMarkPx);
  }
  return QCPScatterStyle(QCPScatterStyle::ssCross, QPen(colour, 1.3), Qt::NoBrush, kRunMarkPx);
}

// A graph of points only, with one mark.
QCPGraph* Points(QCustomPlot& plot, QCPAxisRect& rect, const QCPScatterStyle& mark) {
  QCPGraph* g = plot.addGraph(rect.axis(QCPAxis::atBottom), rect.axis(QCPAxis::atLeft));
  g->setLineStyle(QCPGraph::lsNone);
  g->setScatterStyle(mark);
  return g;
}

}  // namespace

void PlotLimits(QCustomPlot& plot, const OperatingLimits& limits, const QString& title) {
  plot.clearPlottables();
  plot.clearItems();
  plot.plotLayout()->clear();
  plot.setAutoAddPlottableToLegend(false);

  QFont titleFont = plot.font();
  titleFont.setBold(true);
  plot.plotLayout()->addElement(0, 0, new QCPTextElement(&plot, title, titleFont));
  QFont keyFont = plot.font();
  keyFont.setPointSizeF(keyFont.pointSizeF() * 0.9);
  plot.plotLayout()->addElement(
      1, 0,
      new QCPTextElement(&plot,
                         "Lines: the permitted speed of each sea state and heading. Points: the "
                         "runs at their mean speeds.\nAn arrow: the limit lies above (up) or below "
                         "(down) the runs, from the speed of the fastest or slowest run.",
                         keyFont));
  auto* rect = new QCPAxisRect(&plot);
  plot.plotLayout()->addElement(2, 0, rect);
  auto* legend = new QCPLegend;
  legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  legend->setWrap(3);
  legend->setBorderPen(Qt::NoPen);
  legend->setBrush(Qt::NoBrush);
  plot.plotLayout()->addElement(3, 0, legend);
  legend->setLayer("legend");
  for (const int row : {0, 1, 3}) {
    plot.plotLayout()->setRowStretchFactor(row, 0.001);
  }

  QCPAxis* x = rect->axis(QCPAxis::atBottom);
  QCPAxis* y = rect->axis(QCPAxis::atLeft);
  x->setLabel("Wave height (ft)");
  y->setLabel("Permitted speed (kt)");
  for (QCPAxis* a : {x, y}) {
    a->grid()->setPen(QPen(QColor(222, 222, 222), 0, Qt::SolidLine));
  }

  const Layout layout = LayoutOf(limits);
  double top = 1;  // kt, the highest speed drawn
  std::vector<QCPGraph*> lines(layout.Lines, nullptr);
  for (std::size_t i = 0; i < limits.Conditions.size(); ++i) {
    const LimitCondition& c = limits.Conditions[i];
    const std::size_t line = layout.LineOf[i];
    const QColor colour = kLineColours[line % kLineColours.size()];
    if (lines[line] == nullptr) {
      // The line through the permitted speeds; a condition without one leaves a gap.
      lines[line] = plot.addGraph(x, y);
      lines[line]->setPen(QPen(colour, 1.8));
      lines[line]->setName(LineName(c));
      lines[line]->addToLegend(legend);
    }
    const double h = HeightOf(c);
    lines[line]->addData(h, c.PermittedKt.value_or(std::numeric_limits<double>::quiet_NaN()));

    // The runs, each marked as it meets the criteria.
    for (const LimitRun& run : c.Runs) {
      if (!run.SpeedKt) {
        continue;
      }
      Points(plot, *rect, RunMark(colour, MeetsEvery(run), FailsOne(run)))
          ->addData(RunX(layout, i, c), *run.SpeedKt);
      top = std::max(top, *run.SpeedKt);
    }

    if (!c.PermittedKt) {
      continue;
    }
    top = std::max(top, *c.PermittedKt);
    if (c.PermittedStatus == LimitStatus::Interpolated) {
      Points(plot, *rect,
             QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(colour, 1.5), colour, kLimitMarkPx))
          ->addData(h, *c.PermittedKt);
      continue;
    }
    // Above or below the series: an arrow from the speed given, of a fixed length on the page.
    auto* arrow = new QCPItemLine(&plot);
    arrow->setClipAxisRect(rect);
    arrow->start->setAxes(x, y);
    arrow->start->setCoords(h, *c.PermittedKt);
    arrow->end->setParentAnchor(arrow->start);
    arrow->end->setCoords(0, c.PermittedStatus == LimitStatus::AboveSeries ? -kArrowPx : kArrowPx);
    arrow->setPen(QPen(colour, 1.8));
    arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 9, 12));
    arrow->setTail(QCPLineEnding(QCPLineEnding::esBar, 10));
  }

  // The key to the runs' marks.
  bool meets = false, fails = false, lacks = false;
  for (const LimitCondition& c : limits.Conditions) {
    for (const LimitRun& run : c.Runs) {
      meets = meets || MeetsEvery(run);
      fails = fails || FailsOne(run);
      lacks = lacks || (!MeetsEvery(run) && !FailsOne(run));
    }
  }
  for (const auto& [shown, name, m, f] :
       {std::tuple{meets, "Run meeting every criterion", true, false},
        std::tuple{fails, "Run failing a criterion", false, true},
        std::tuple{lacks, "Run without a figure", false, false}}) {
    if (shown) {
      QCPGraph* key = Points(plot, *rect, RunMark(kKeyColour, m, f));
      key->setName(name);
      key->addToLegend(legend);
    }
  }

  x->setRange(-0.05 * layout.TopFt, 1.1 * layout.TopFt);
  y->setRange(0, 1.15 * top);
}

std::optional<LimitsRunRef> LimitsRunAt(const QCustomPlot& plot, const OperatingLimits& limits,
                                        QPointF pixel, double radius) {
  QCPAxisRect* rect = plot.axisRect();
  if (rect == nullptr) {
    return std::nullopt;
  }
  const QCPAxis* x = rect->axis(QCPAxis::atBottom);
  const QCPAxis* y = rect->axis(QCPAxis::atLeft);
  const Layout layout = LayoutOf(limits);
  std::optional<LimitsRunRef> nearest;
  double best = radius * radius;
  for (std::size_t i = 0; i < limits.Conditions.size(); ++i) {
    const LimitCondition& c = limits.Conditions[i];
    for (std::size_t k = 0; k < c.Runs.size(); ++k) {
      if (!c.Runs[k].SpeedKt) {
        continue;
      }
      const double dx = x->coordToPixel(RunX(layout, i, c)) - pixel.x();
      const double dy = y->coordToPixel(*c.Runs[k].SpeedKt) - pixel.y();
      if (dx * dx + dy * dy <= best) {
        best = dx * dx + dy * dy;
        nearest = LimitsRunRef{i, k};
      }
    }
  }
  return nearest;
}

QString LimitsRunTip(const OperatingLimits& limits, const LimitsRunRef& ref) {
  const LimitRun& run = limits.Conditions.at(ref.Condition).Runs.at(ref.Run);
  QString tip = Q(run.Name) + ": " +
                (run.SpeedKt ? Q(FixedFigure(*run.SpeedKt, 2)) + " kt" : QString("no speed"));
  for (std::size_t k = 0; k < limits.Criteria.size(); ++k) {
    const LimitCriterion& c = limits.Criteria[k];
    const std::optional<double>& f = run.Figures.at(k);
    const std::optional<bool>& p = run.Passes.at(k);
    tip += "\n" + Q(c.Text) + ": " +
           (f ? Q(FigureText(*c.Figure, f) + " " + std::string(c.Figure->Unit)) : QString("-")) +
           (p ? (*p ? " (meets it)" : " (fails it)") : " (no figure)");
  }
  return tip;
}

}  // namespace vrd
