// The real runs window (offscreen), filled by the viewer from a folder of three runs: a click on
// a numeric column's header sorts by value (9.5 kt before 10 kt) with the run that has no figure
// last either way, the filter box keeps the rows holding its text in any letter case, and
// "Save CSV..." writes every row in the order shown.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <fstream>
#include <string>
#include <vector>

#include <qcustomplot.h>
#include <QItemSelectionModel>
#include <QTableWidget>
#include "analysis/run_plots.h"
#include "export/qt/plot_figure.h"
#include "smoke_support.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

using platform::Command;
using platform::QtRunsWindow;

// The speed (ft/s) whose mean the table shows as `kt`.
float FeetPerSecond(double kt) {
  return static_cast<float>(kt / kKnotsPerFtps);
}

class QtRuns : public ::testing::Test {
 protected:
  QtRuns() : app(p) {
    ConnectCommands(app);
    app.Table.Cache = false;
    test::WriteRunFiles(dir.Path(), "Cut", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(40, 0.05));
    fs::resize_file(dir / "Cut.VRD", 10);
    test::WriteRunFiles(dir.Path(), "Fast", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(60, 0.05, FeetPerSecond(10.0)));
    test::WriteRunFiles(dir.Path(), "Slow", test::SampleRun(), test::SampleBoat(),
                        test::SteadySteps(60, 0.05, FeetPerSecond(9.5)));
  }

  QtRunsWindow& Window() { return p.RunsQt(); }
  std::vector<std::string> ShownRuns() { return Window().ShownColumn(At(SeriesColumn::Run)); }
  static std::size_t At(SeriesColumn column) { return static_cast<std::size_t>(column); }

  // A click on the header of `column`, as the user sorts by it.
  void ClickHeader(SeriesColumn column) {
    QHeaderView* header = Window().Table()->horizontalHeader();
    const int section = static_cast<int>(column);
    const QPointF at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2.0,
                     header->height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
      QCoreApplication::sendEvent(header->viewport(), &e);
    }
  }

  test::TempDir dir;
  test::ScriptedPlatform p;
  App app;
};

TEST_F(QtRuns, SortsNumbersByValueFiltersRowsAndSavesEveryRowInTheOrderShown) {
  p.folder = dir.Path().string();
  p.Main().onCommand(Command::OpenFolder);
  ASSERT_TRUE(test::WaitForJobs(app));
  QtRunsWindow& w = Window();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.objectName(), "RunsWindow");
  EXPECT_FALSE(w.Progress()->isVisible());  // every row has come
  EXPECT_TRUE(w.SaveButton()->isEnabled());
  ASSERT_EQ(SeriesColumns()[static_cast<std::size_t>(SeriesColumn::MeanSpeed)].Column,
            SeriesColumn::MeanSpeed);
  EXPECT_EQ(w.Table()
                ->model()
                ->headerData(static_cast<int>(SeriesColumn::MeanSpeed), Qt::Horizontal)
                .toString(),
            "Mean speed\n(kt)");
  EXPECT_EQ(ShownRuns(), (std::vector<std::string>{"Cut", "Fast", "Slow"}));  // name order
  EXPECT_EQ(w.ShownColumn(At(SeriesColumn::MeanSpeed)),
            (std::vector<std::string>{"", "10.00", "9.50"}));
  EXPECT_FALSE(w.Sort());

  // By value, not by text ("10.00" < "9.50"); the cut run, without a figure, last either way.
  ClickHeader(SeriesColumn::MeanSpeed);
  EXPECT_EQ(ShownRuns(), (std::vector<std::string>{"Slow", "Fast", "Cut"}));
  ClickHeader(SeriesColumn::MeanSpeed);
  EXPECT_EQ(ShownRuns(), (std::vector<std::string>{"Fast", "Slow", "Cut"}));
  ASSERT_TRUE(w.Sort());
  EXPECT_TRUE(w.Sort()->Descending);

  // The filter keeps the rows that hold its text in a cell, in any letter case.
  w.Filter()->setText("SLOW");
  EXPECT_EQ(ShownRuns(), std::vector<std::string>{"Slow"});
  w.Filter()->setText("beyond end");  // the cut run's message
  EXPECT_EQ(ShownRuns(), std::vector<std::string>{"Cut"});

  // Every row, hidden by the filter or not, in the order the table is sorted in.
  const fs::path out = dir / "runs.csv";
  p.csvFile = out.string();
  w.SaveButton()->click();
  std::ifstream in(out);
  std::vector<std::string> firsts;
  for (std::string line; std::getline(in, line);) {
    firsts.push_back(line.substr(0, line.find(',')));
  }
  EXPECT_EQ(firsts, (std::vector<std::string>{"Run", "Fast", "Slow", "Cut"}));
  EXPECT_TRUE(p.messages.empty());
}

// "Compare" is offered while two to eight runs that opened are selected; it compares them in the
// order shown, the first the base: the plots overlay them with a legend of their names in
// distinct colours and each one's value at the cursor, the statistics stand in a column per run
// with the differences to the base, the base can be changed, and the video stacks their panels.
TEST_F(QtRuns, CompareTheRunsSelectedInTheOrderShown) {
  p.folder = dir.Path().string();
  p.Main().onCommand(Command::OpenFolder);
  ASSERT_TRUE(test::WaitForJobs(app));
  QtRunsWindow& w = Window();
  ClickHeader(SeriesColumn::MeanSpeed);
  ASSERT_EQ(ShownRuns(), (std::vector<std::string>{"Slow", "Fast", "Cut"}));
  QItemSelectionModel* selection = w.Table()->selectionModel();
  const auto select = [&](const std::vector<int>& rows) {
    selection->clearSelection();
    for (const int r : rows) {
      selection->select(w.Table()->model()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  };
  EXPECT_FALSE(w.CompareButton()->isEnabled());
  select({0});
  EXPECT_FALSE(w.CompareButton()->isEnabled());  // one run
  select({0, 1, 2});
  EXPECT_FALSE(w.CompareButton()->isEnabled());  // the cut run cannot be opened
  select({1, 0});
  ASSERT_TRUE(w.CompareButton()->isEnabled());
  EXPECT_EQ(w.SelectedFiles(),
            (std::vector<std::string>{(dir / "Slow.VRD").string(), (dir / "Fast.VRD").string()}));

  p.Main().onCommand(Command::Plots);
  w.CompareButton()->click();
  ASSERT_TRUE(test::WaitForJobs(app));
  ASSERT_TRUE(app.Shown.Comparing());
  EXPECT_EQ(p.MainQt().windowTitle().toStdString().find("Comparing Slow, Fast (base Slow)"), 0u)
      << p.MainQt().windowTitle().toStdString();
  EXPECT_EQ(p.VideoQt().Panels(), 2u);
  ASSERT_NE(p.VideoQt().Shown(1), nullptr);

  platform::QtPlotsWindow& plots = p.PlotsQt();
  ASSERT_TRUE(plots.isVisible());
  const PlotFigure& figure = plots.Figure();
  ASSERT_NE(figure.Legend(), nullptr);
  ASSERT_EQ(figure.Legend()->itemCount(), 2);
  EXPECT_EQ(figure.Curve(0, 0)->name(), "Slow (base)");
  EXPECT_EQ(figure.Curve(0, 1)->name(), "Fast");
  for (int lane = 0; lane < kPlotCurves; ++lane) {
    EXPECT_NE(figure.Curve(lane, 0)->pen().color(), figure.Curve(lane, 1)->pen().color());
    EXPECT_EQ(figure.Curve(lane, 0)->pen().color(), QColor::fromRgb(RunColour(0)));
  }
  p.Main().onTimeBarScroll(30);
  EXPECT_EQ(figure.CursorValues(0), (std::vector<std::string>{"9.500", "10.000 kt"}));

  QTableWidget* table = plots.StatsPanel();
  ASSERT_EQ(table->columnCount(), 5);
  QStringList headings;
  for (int c = 0; c < table->columnCount(); ++c) {
    headings << table->horizontalHeaderItem(c)->text();
  }
  EXPECT_EQ(headings, (QStringList{"Figure", "Unit", "Slow (base)", "Fast", "\u0394 Fast"}));
  // The mean speed: 9.50 and 10.00 kt, Fast 5.3 % above the base.
  bool found = false;
  for (int r = 0; r < table->rowCount() && !found; ++r) {
    const QTableWidgetItem* label = table->item(r, 0);
    if (label != nullptr && label->text() == "Mean" && table->item(r, 1)->text() == "kt") {
      found = true;
      EXPECT_EQ(table->item(r, 2)->text(), "9.500");
      EXPECT_EQ(table->item(r, 3)->text(), "10.000");
      EXPECT_EQ(table->item(r, 4)->text(), "+5.3 %");
    }
  }
  EXPECT_TRUE(found);

  plots.BaseChoice()->setCurrentIndex(1);
  EXPECT_EQ(app.Shown.Base, 1u);
  EXPECT_EQ(figure.Curve(0, 1)->name(), "Fast (base)");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Slow");
  EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Fast (base)");
  EXPECT_TRUE(p.messages.empty()) << p.messages.front();
}

}  // namespace
}  // namespace vrd
