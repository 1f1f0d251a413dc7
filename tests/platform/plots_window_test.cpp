// The real plots window (offscreen): its menu command, a click at a step's place in a plot, the
// cursor's values, wheel zoom about the mouse, the whole run on a double click, vertical axes
// that follow the range in view, a cursor move that draws no curve again, saving as PNG, SVG and
// PDF, the statistics panel that follows the range in view, the spectra tab (drawn, read by the
// cursor, saved, saying why a range has no spectrum), and the window's first place.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "pictures.h"
#include "platform/qt/qt_platform.h"
#include "smoke_support.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/open.h"
#include "viewer/plots_view.h"

namespace vrd {
namespace {

using platform::Command;
using platform::QtPlatform;
using platform::QtPlotsWindow;

// 50 steps 0.1 s apart: heave 0.01 jt ft, speed 20 ft/s, and a spike of the acceleration at
// step 40.
std::vector<test::Step> Steps() {
  auto steps = test::SteadySteps(50, 0.1);
  for (auto& s : steps) {
    s.values[0] = 0.01f * static_cast<float>(s.jt);
    s.values[2] = s.jt == 40 ? 321.8f : 0.0f;
  }
  return steps;
}

class QtPlots : public ::testing::Test {
 protected:
  QtPlots() : app(p) {
    QSettings().clear();
    ConnectCommands(app);
    steps = Steps();
    const auto vrd =
        test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), test::SampleBoat(), steps);
    OpenRunFile(app, vrd.string());
    EXPECT_TRUE(test::WaitForJobs(app));
    p.Main().onCommand(Command::Plots);
    EXPECT_TRUE(test::WaitForJobs(app));
    Window().resize(760, 620);
    QApplication::processEvents();
    Window().Redraw();
  }
  QtPlotsWindow& Window() { return p.PlotsQt(); }
  QCPAxis* TimeAxis() { return Window().Plot()->axisRect(0)->axis(QCPAxis::atBottom); }
  // A mouse event of `type` at `x` in the middle of the first plot.
  void Mouse(QEvent::Type type, double x, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = Window().Plot()->axisRect(0)->rect();
    const QPointF at(x, r.center().y());
    QMouseEvent e(type, at, Window().Plot()->mapToGlobal(at), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(Window().Plot(), &e);
  }

  test::TempDir dir;
  QtPlatform p;
  App app;
  std::vector<test::Step> steps;
};

TEST_F(QtPlots, ThePlotsCommandFollowsVideoTimeAdjInTheMenuBar) {
  const auto actions = p.MainQt().menuBar()->actions();
  const auto at = [&](const char* name) {
    for (int i = 0; i < actions.size(); ++i) {
      if (actions[i]->objectName() == name) {
        return i;
      }
    }
    return -1;
  };
  ASSERT_GE(at("VideoTimeAdj1"), 0);
  EXPECT_EQ(at("Plots1"), at("VideoTimeAdj1") + 1);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(Window().windowTitle(), "Plots -- R1");
  // The window toggles.
  p.Main().onCommand(Command::Plots);
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(QtPlots, AClickMovesTheCurrentStepAndTheCursorShowsItsValues) {
  // Halfway between steps 12 and 13: step 12, whatever pixel rounding does.
  const double x = TimeAxis()->coordToPixel(1.25);
  Mouse(QEvent::MouseButtonPress, x);
  Mouse(QEvent::MouseButtonRelease, x);
  EXPECT_EQ(app.Steps.CurrentJT, 12);
  EXPECT_EQ(p.MainQt().TimeBar()->value(), 12);
  EXPECT_EQ(Window().CursorText(0), "Speed 11.858 kt");
  EXPECT_EQ(Window().CursorText(1), "Heave 0.120 ft");
  EXPECT_EQ(Window().CursorText(3), "Vertical acceleration 0.000 g");
  EXPECT_EQ(Window().CursorTimeText(), "_T = 1.200 s   _JT = 12");
  // Dragging moves on with the mouse.
  Mouse(QEvent::MouseButtonPress, x);
  Mouse(QEvent::MouseMove, TimeAxis()->coordToPixel(3.05));
  EXPECT_EQ(app.Steps.CurrentJT, 30);
  Mouse(QEvent::MouseButtonRelease, TimeAxis()->coordToPixel(3.05));
  // The time bar moves the cursor too.
  p.Main().onTimeBarScroll(40);
  EXPECT_EQ(Window().CursorText(3), "Vertical acceleration 10.000 g");
}

TEST_F(QtPlots, WheelZoomsAboutTheMouseAndADoubleClickShowsTheWholeRun) {
  const double x = TimeAxis()->coordToPixel(1.0);
  const double before = TimeAxis()->pixelToCoord(x);
  const double span = Window().ViewEnd() - Window().ViewStart();
  const QPointF at(x, Window().Plot()->axisRect(0)->rect().center().y());
  QWheelEvent wheel(at, Window().Plot()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Window().Plot(), &wheel);
  EXPECT_NEAR(Window().ViewEnd() - Window().ViewStart(), span * 0.8 * 0.8, 1e-9);
  EXPECT_NEAR(TimeAxis()->pixelToCoord(x), before, 1e-9);
  Mouse(QEvent::MouseButtonDblClick, x);
  EXPECT_DOUBLE_EQ(Window().ViewStart(), steps.front().t);
  EXPECT_DOUBLE_EQ(Window().ViewEnd(), steps.back().t);
}

TEST_F(QtPlots, RightDragPansAndTheVerticalAxesFollowTheRangeInView) {
  QCPAxis* accel = Window().Plot()->axisRect(3)->axis(QCPAxis::atLeft);
  EXPECT_GT(accel->range().upper, 10.0);  // the spike of 10 g at step 40
  Window().SetView(0.0, 2.0);
  EXPECT_LT(accel->range().upper, 1.0);
  // Panning by a right drag: the view moves with the mouse, the spike comes back.
  const double x0 = TimeAxis()->coordToPixel(2.0);
  const double x1 = TimeAxis()->coordToPixel(0.0);
  Mouse(QEvent::MouseButtonPress, x0, Qt::RightButton);
  Mouse(QEvent::MouseMove, x1, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, x1, Qt::RightButton);
  EXPECT_NEAR(Window().ViewStart(), 2.0, 0.02);
  EXPECT_NEAR(Window().ViewEnd(), 4.0, 0.02);
  EXPECT_GT(accel->range().upper, 10.0);
  EXPECT_EQ(app.Steps.CurrentJT, 0);  // panning seeks nowhere
}

TEST_F(QtPlots, ACursorMoveDrawsNoCurveAgain) {
  int replots = 0;
  QObject::connect(Window().Plot(), &QCustomPlot::beforeReplot, [&replots] { ++replots; });
  for (int jt = 1; jt < 20; ++jt) {
    Window().SetCursor(jt);
  }
  EXPECT_EQ(replots, 0);
  EXPECT_EQ(Window().CursorTimeText(), "_T = 1.900 s   _JT = 19");
}

TEST_F(QtPlots, SavesAsPngSvgAndPdfAtTheSizeShown) {
  const struct {
    const char* name;
    QByteArray magic;
  } cases[] = {{"p.png", "\x89PNG"}, {"p.svg", "<?xml"}, {"p.pdf", "%PDF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString((dir / c.name).string());
    ASSERT_TRUE(Window().SaveAs(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(16).startsWith(c.magic));
  }
  QImage png(QString::fromStdString((dir / "p.png").string()));
  EXPECT_EQ(png.size(), Window().Plot()->size());
  // The SVG and PDF are drawings, not pictures: the curves are paths.
  QFile svg(QString::fromStdString((dir / "p.svg").string()));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.contains("<path") || text.contains("<polyline")) << "no vector curve";
  EXPECT_FALSE(text.contains("<image")) << "a picture inside the SVG";
}

std::string PanelValue(QTableWidget* t, const std::string& label, int nth = 0) {
  for (int r = 0; r < t->rowCount(); ++r) {
    const QTableWidgetItem* l = t->item(r, 0);
    const QTableWidgetItem* v = t->item(r, 1);
    if (l != nullptr && v != nullptr && l->text().toStdString() == label && nth-- == 0) {
      return v->text().toStdString();
    }
  }
  return "(no row " + label + ")";
}

// The panel shows the statistics of the range in view once the view settles, and follows a
// zoom; the acceleration's spike of 10 g at step 40 is in the first view and not in the zoom.
TEST_F(QtPlots, TheStatisticsPanelFollowsTheRangeInView) {
  Window().FlushView();
  EXPECT_EQ(PanelValue(Window().StatsPanel(), "Steps"), "50");
  EXPECT_EQ(PanelValue(Window().StatsPanel(), "Maximum", 3), "10.000");  // the 4th: acceleration
  Window().SetView(1.0, 2.0);
  Window().FlushView();
  // The figures are computed on a worker: until they come the panel says so.
  EXPECT_EQ(Window().StatsPanel()->item(0, 0)->text().toStdString(), "computing\u2026");
  ASSERT_TRUE(test::WaitForJobs(app));
  EXPECT_EQ(PanelValue(Window().StatsPanel(), "Steps"), "11");
  EXPECT_EQ(PanelValue(Window().StatsPanel(), "From"), "1.000");
  EXPECT_EQ(PanelValue(Window().StatsPanel(), "Maximum", 3), "0.000");
  ASSERT_EQ(Window().Tabs()->count(), 3);
  EXPECT_EQ(Window().Tabs()->tabText(1), "Peaks");
  EXPECT_EQ(Window().PeaksPlot()->yAxis->scaleType(), QCPAxis::stLogarithmic);
  EXPECT_EQ(Window().Tabs()->tabText(2), "Spectra");
}

// The value of the row `label` of the group headed `group` in the panel.
std::string GroupValue(QTableWidget* t, const std::string& group, const std::string& label) {
  bool inGroup = false;
  for (int r = 0; r < t->rowCount(); ++r) {
    const QTableWidgetItem* l = t->item(r, 0);
    const QTableWidgetItem* v = t->item(r, 1);
    if (l != nullptr && v == nullptr) {
      inGroup = l->text().toStdString() == group;  // a heading
    } else if (inGroup && l != nullptr && l->text().toStdString() == label) {
      return v->text().toStdString();
    }
  }
  return "(no row " + group + " / " + label + ")";
}

using test::PixelsNear;

// 400 steps 0.05 s apart in a regular sea, heave a sine of 0.5 ft at 0.625 Hz (the second
// frequency of a 64-sample segment): 11 segments, the heave's significant double amplitude
// 4 sqrt(0.5^2 / 2) = 1.414 ft.
TEST_F(QtPlots, TheSpectraTabDrawsTheRangeInViewReadsItAndSavesIt) {
  auto heaving = test::SteadySteps(400, 0.05);
  for (auto& s : heaving) {
    s.values[0] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 0.625 * s.t));
  }
  const auto vrd = test::WriteRunFiles(dir.Path(), "WAVES", test::SampleRunInWaves(),
                                       test::SampleBoat(), heaving);
  OpenRunFile(app, vrd.string());
  ASSERT_TRUE(test::WaitForJobs(app));
  // Computed, but drawn only once the tab is chosen.
  ASSERT_EQ(Window().Tabs()->currentIndex(), 0);
  EXPECT_FALSE(Window().Spectra().HasSpectra());
  Window().Tabs()->setCurrentIndex(2);
  Window().resize(900, 700);
  QApplication::processEvents();
  const SpectraFigure& figure = Window().Spectra();
  ASSERT_TRUE(figure.HasSpectra());
  EXPECT_EQ(figure.Title().toStdString(), "WAVES: spectra of 0.000 to 19.950 s");
  EXPECT_NE(figure.Caption().toStdString().find("segment 64 samples x 11, df = 0.31"),
            std::string::npos);
  EXPECT_NE(figure.Caption().toStdString().find("in following seas its components fold"),
            std::string::npos);
  QCPAxisRect* heaveLane = figure.LaneRect(0);
  EXPECT_EQ(heaveLane->axis(QCPAxis::atLeft)->scaleType(), QCPAxis::stLogarithmic);
  EXPECT_EQ(heaveLane->axis(QCPAxis::atRight)->scaleType(), QCPAxis::stLogarithmic);
  EXPECT_EQ(figure.LaneRect(2)->axis(QCPAxis::atBottom)->label(), "Frequency of encounter (Hz)");
  // The heave's spectral figures beside the statistics.
  QTableWidget* panel = Window().StatsPanel();
  EXPECT_EQ(GroupValue(panel, "Spectral heave", "Significant double amplitude").substr(0, 4),
            "1.41");
  EXPECT_EQ(GroupValue(panel, "Spectral heave", "Peak period Tp"), "1.600");

  // The mouse over the heave's lane at 0.62 Hz reads the estimate's nearest frequency.
  const QPointF at(heaveLane->axis(QCPAxis::atBottom)->coordToPixel(0.62),
                   heaveLane->rect().center().y());
  QMouseEvent move(QEvent::MouseMove, at, Window().SpectraPlot()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Window().SpectraPlot(), &move);
  EXPECT_EQ(figure.CursorFrequencyText(), "f = 0.625 Hz, period 1.60 s");
  EXPECT_EQ(figure.CursorText(0).substr(0, 6), "heave ");
  EXPECT_NE(figure.CursorText(3).find("coherence"), std::string::npos);

  // The wheel zooms the frequencies of a column, its lanes together, no further out than fs/2;
  // a double click shows the band again.
  const QCPRange band = figure.LaneRect(2)->axis(QCPAxis::atBottom)->range();
  const QCPRange responses = figure.LaneRect(3)->axis(QCPAxis::atBottom)->range();
  for (int notch = 0; notch < 20; ++notch) {
    QWheelEvent wheel(at, Window().SpectraPlot()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Window().SpectraPlot(), &wheel);
  }
  for (const int i : {0, 1, 2}) {
    const QCPRange r = figure.LaneRect(i)->axis(QCPAxis::atBottom)->range();
    EXPECT_DOUBLE_EQ(r.lower, 0.0) << i;
    EXPECT_NEAR(r.upper, 10.0, 1e-9) << i;  // fs/2 of 20 samples/s
  }
  EXPECT_EQ(figure.LaneRect(3)->axis(QCPAxis::atBottom)->range(), responses);  // another column
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, Window().SpectraPlot()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window().SpectraPlot(), &twice);
  EXPECT_EQ(figure.LaneRect(2)->axis(QCPAxis::atBottom)->range(), band);

  // Saved as PNG and PDF; the picture shows the heave's density in its green.
  const QString png = QString::fromStdString((dir.Path() / "spectra.png").string());
  const QString pdf = QString::fromStdString((dir.Path() / "spectra.pdf").string());
  ASSERT_TRUE(Window().SaveSpectraAs(png));
  ASSERT_TRUE(Window().SaveSpectraAs(pdf));
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
  const QImage picture(png);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), Window().SpectraPlot()->size());
  const int green = PixelsNear(picture, QColor(0, 130, 60));
  if (green < 100) {
    picture.save(test::BesideTheProgram("spectra-tab-failed.png"));
  }
  EXPECT_GE(green, 100);

  // A range too short for a spectrum: the tab says why and draws nothing of the one before.
  Window().SetView(1.0, 2.0);
  Window().FlushView();
  ASSERT_TRUE(test::WaitForJobs(app));
  EXPECT_FALSE(figure.HasSpectra());
  EXPECT_EQ(figure.Caption().toStdString(),
            "No spectrum: 21 samples in the range: a spectrum needs at least 64.");
  EXPECT_EQ(figure.CursorFrequencyText(), "");
  for (int i = 0; i < Window().SpectraPlot()->graphCount(); ++i) {
    EXPECT_TRUE(Window().SpectraPlot()->graph(i)->data()->isEmpty()) << i;
  }
  EXPECT_EQ(GroupValue(panel, "Spectral heave", "Peak period Tp"), "-");
  const QTableWidgetItem* why = panel->item(panel->rowCount() - 1, 0);
  ASSERT_NE(why, nullptr);
  EXPECT_EQ(why->text().toStdString(),
            "Spectral figures: 21 samples in the range: a spectrum needs at least 64");
  EXPECT_LT(PixelsNear(Window().SpectraPlot()->toPixmap().toImage(), QColor(0, 130, 60)), 10);
}

// The view stays inside the run, and during playback it pages on when the cursor leaves it,
// as an oscilloscope's sweep does; stopped, the cursor may leave the view.
TEST_F(QtPlots, TheViewStaysInTheRunAndPagesWithThePlayback) {
  Window().SetView(-18.0, -12.0);
  EXPECT_DOUBLE_EQ(Window().ViewStart(), steps.front().t);
  EXPECT_DOUBLE_EQ(Window().ViewEnd(), steps.back().t);
  Window().SetView(-3.0, -2.0);
  EXPECT_NEAR(Window().ViewStart(), 0.0, 1e-12);
  EXPECT_NEAR(Window().ViewEnd(), 1.0, 1e-12);
  Window().SetPlaying(true);
  Window().SetCursor(25);  // 2.5 s: the page 2..3 s
  EXPECT_NEAR(Window().ViewStart(), 2.0, 1e-9);
  EXPECT_NEAR(Window().ViewEnd(), 3.0, 1e-9);
  EXPECT_EQ(Window().CursorTimeText(), "_T = 2.500 s   _JT = 25");
  Window().SetCursor(48);  // the last page is kept inside the run, with its width
  EXPECT_NEAR(Window().ViewEnd(), 4.9, 1e-9);
  EXPECT_NEAR(Window().ViewEnd() - Window().ViewStart(), 1.0, 1e-9);
  Window().SetPlaying(false);
  Window().SetView(0.0, 1.0);
  Window().SetCursor(30);
  EXPECT_NEAR(Window().ViewStart(), 0.0, 1e-12);
}

// Shift+wheel and the sideways wheel pan by a tenth of the view; the tool bar zooms about the
// middle and shows the whole run.
TEST_F(QtPlots, TheSidewaysWheelPansAndTheToolBarZooms) {
  const auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods) {
    const QPointF at(TimeAxis()->coordToPixel(1.5),
                     Window().Plot()->axisRect(0)->rect().center().y());
    QWheelEvent e(at, Window().Plot()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(Window().Plot(), &e);
  };
  Window().SetView(1.0, 2.0);
  wheel(QPoint(-120, 0), Qt::NoModifier);
  EXPECT_NEAR(Window().ViewStart(), 1.1, 1e-9);
  wheel(QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_NEAR(Window().ViewStart(), 1.2, 1e-9);
  EXPECT_NEAR(Window().ViewEnd(), 2.2, 1e-9);
  const auto tool = [&](const char* name) {
    auto* action = Window().findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  };
  tool("ZoomIn");
  EXPECT_NEAR(Window().ViewStart(), 1.45, 1e-9);
  EXPECT_NEAR(Window().ViewEnd(), 1.95, 1e-9);
  tool("ZoomOut");
  EXPECT_NEAR(Window().ViewEnd() - Window().ViewStart(), 1.0, 1e-9);
  tool("WholeRun");
  EXPECT_DOUBLE_EQ(Window().ViewEnd(), steps.back().t);
  double exported0 = -1, exported1 = -1;
  Window().onExportRange = [&](double t0, double t1) {
    exported0 = t0;
    exported1 = t1;
  };
  Window().SetView(1.0, 2.0);
  tool("ExportRange");
  EXPECT_NEAR(exported0, 1.0, 1e-9);
  EXPECT_NEAR(exported1, 2.0, 1e-9);
}

// Files are named after the run; the tables copy as tab-separated text; the peaks' plot counts
// the peaks and a click on one goes to its step.
TEST_F(QtPlots, SavedFilesAreNamedAfterTheRunTablesCopyAndAPeakIsAPlaceToGo) {
  EXPECT_EQ(Window().DefaultFileName("plots", "pdf").toStdString(), "R1-plots.pdf");
  Window().FlushView();
  ASSERT_TRUE(test::WaitForJobs(app));
  // The tables show the values they were given, cell for cell.
  const auto shown = [](const QTableWidget& table) {
    std::string text;
    for (int r = 0; r < table.rowCount(); ++r) {
      for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem* item = table.item(r, c);
        text += (c > 0 ? "\t" : "") + (item != nullptr ? item->text().toStdString() : "");
      }
      text += "\n";
    }
    return text;
  };
  const std::string stats = shown(*Window().StatsPanel());
  EXPECT_NE(stats.find("Steps\t50\tsteps\n"), std::string::npos) << stats;
  EXPECT_EQ(stats, TableTabs(Window().Panel()));
  Window().SetImpacts(ImpactsViewOf({Impact{40, 4.0, 10.0}}, ""));
  EXPECT_EQ(shown(*Window().ImpactList()), "4.000\t10.000\n");
  Window().Tabs()->setCurrentIndex(1);
  QCustomPlot* peaks = Window().PeaksPlot();
  peaks->resize(600, 400);
  peaks->replot();
  const auto data = peaks->graph(0)->data();
  ASSERT_EQ(data->size(), 1);
  const QPointF at = peaks->graph(0)->coordsToPixels(data->begin()->key, data->begin()->value);
  QMouseEvent press(QEvent::MouseButtonPress, at, peaks->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(peaks, &press);
  EXPECT_EQ(app.Steps.CurrentJT, 40);
}

TEST(QtPlotsPlace, FirstOpensWhereItOverlapsNeitherWindow) {
  const QRect main(125, 60, 639, 590);
  const QRect video(772, 60, 620, 331);
  const QSize plots(760, 650);
  const struct {
    QRect screen;
    QPoint at;
  } cases[] = {
      {QRect(0, 0, 1920, 1400), QPoint(125, 654)},  // below the main window
      {QRect(0, 0, 1920, 1080), QPoint(772, 395)},  // below the video
      {QRect(0, 0, 2400, 800), QPoint(1396, 60)},   // right of the video
      {QRect(0, 0, 1024, 768), QPoint(0, 118)},     // no room: the bottom left corner
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::PlacePlots(main, video, plots, c.screen), c.at) << c.screen.width();
  }
}

}  // namespace
}  // namespace vrd
