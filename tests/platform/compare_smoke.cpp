// Runs compared on a real X server under a window manager: the viewer opens the runs window of a
// folder of three runs written here, selects them all and clicks "Compare", shows the plots,
// plays a second and saves the whole screen (argv[1]) with the plots and the video window beside
// it, for a person to look at. Fails when the video does not stack three panels, the plots have
// no legend of the three runs, a run's colour is missing from the plots, or the statistics are
// not a column per run with the differences to the base.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <string>

#include "export/qt/plot_figure.h"
#include "pictures.h"
#include "smoke_support.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"

#include <qcustomplot.h>

namespace {

using vrd::test::ScriptedPlatform;
using vrd::test::Wait;

int Fail(const char* what) {
  std::fprintf(stderr, "compare smoke test failed: %s\n", what);
  return 1;
}

// A run of `seconds` at `speed` ft/s heaving and pitching in the waves by `amplitude` times the
// base run's motion, with a slam every few seconds.
std::vector<vrd::test::Step> Motion(double seconds, float speed, double amplitude, double phase) {
  std::vector<vrd::test::Step> steps =
      vrd::test::SteadySteps(static_cast<int>(seconds * 100) + 1, 0.01, speed, 0.5f);
  for (auto& s : steps) {
    const double t = s.t;
    s.values[0] = static_cast<float>(0.4 + amplitude * 0.4 * std::sin(1.3 * t + phase));
    s.values[3] = static_cast<float>(0.05 + amplitude * 0.03 * std::sin(1.3 * t - 0.6 + phase));
    const double slam = std::fmod(t + phase, 4.8) < 0.05 ? 40.0 * amplitude : 0.0;
    s.values[2] = static_cast<float>(8.0 * amplitude * std::cos(1.3 * t + phase) + slam);
    s.values[7] = static_cast<float>(speed - 0.05 * t + 0.3 * std::sin(0.4 * t));
  }
  return steps;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
  QApplication qapp(argc, argv);
  QApplication::setOrganizationName("VRDView2Tests");
  QApplication::setApplicationName("VRDView2CompareSmoke");
  const QString shot = argc > 1 ? argv[1] : vrd::test::BesideTheProgram("compare-smoke.png");
  vrd::test::TempDir dir;
  const vrd::RunParams run = vrd::test::SampleRunInWaves();
  vrd::test::WriteRunFiles(dir.Path(), "HULL-A", run, vrd::test::SampleBoat(),
                           Motion(40, 25.0f, 1.0, 0.0), "Hull A at 15 kt.\n");
  vrd::test::WriteRunFiles(dir.Path(), "HULL-B", run, vrd::test::SampleBoat(),
                           Motion(30, 30.0f, 0.7, 0.8), "Hull B, deeper vee.\n");
  vrd::test::WriteRunFiles(dir.Path(), "HULL-C", run, vrd::test::SampleBoat(),
                           Motion(35, 28.0f, 1.3, 1.9), "Hull C, flatter.\n");

  ScriptedPlatform platform;
  platform.folder = dir.Path().string();
  vrd::App app(platform);
  vrd::ConnectCommands(app);
  platform.Main().Show();
  Wait(200);
  platform.MainQt().Action(vrd::platform::Command::OpenFolder)->trigger();
  if (!vrd::test::WaitForJobs(app)) {
    return Fail("the runs' rows did not come");
  }
  auto& runs = platform.RunsQt();
  QTableView* table = runs.Table();
  table->selectAll();
  Wait(100);
  if (!runs.CompareButton()->isEnabled()) {
    return Fail("Compare is not offered for three runs");
  }
  platform.MainQt().Action(vrd::platform::Command::Plots)->trigger();
  runs.CompareButton()->click();
  if (!vrd::test::WaitForJobs(app)) {
    return Fail("the runs did not open");
  }
  if (!platform.messages.empty()) {
    return Fail(platform.messages.front().c_str());
  }
  Wait(400);
  auto& video = platform.VideoQt();
  if (video.Panels() != 3 || video.Shown(2) == nullptr) {
    return Fail("the video does not stack three panels");
  }
  platform.MainQt().Action(vrd::platform::Command::Go)->trigger();
  Wait(1500);
  platform.MainQt().Action(vrd::platform::Command::Stop)->trigger();
  if (!vrd::test::WaitForJobs(app)) {
    return Fail("the statistics did not come");
  }
  Wait(300);
  runs.lower();
  Wait(200);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  if (!screen.save(shot)) {
    return Fail("cannot save the screenshot");
  }
  auto& plots = platform.PlotsQt();
  const vrd::PlotFigure& figure = plots.Figure();
  if (figure.Legend() == nullptr || figure.Legend()->itemCount() != 3) {
    return Fail("no legend of the three runs");
  }
  const QImage own = plots.grab().toImage();
  for (std::size_t i = 0; i < 3; ++i) {
    const long n = vrd::test::PixelsNear(own, QColor::fromRgb(vrd::RunColour(i)), 40);
    std::printf("run %zu colour %06X: %ld pixels\n", i, vrd::RunColour(i), n);
    if (n < 150) {
      return Fail("a run's colour is missing from the plots");
    }
  }
  if (plots.StatsPanel()->columnCount() != 2 + 3 + 2) {
    return Fail("the statistics are not a column per run with the differences");
  }
  const QString plotsShot = QString(shot).replace(".png", "-plots.png");
  const QString videoShot = QString(shot).replace(".png", "-video.png");
  if (!plots.grab().save(plotsShot) || !video.grab().save(videoShot)) {
    return Fail("cannot save the windows' pictures");
  }
  std::printf("compare smoke test: step %d, %s; screenshots %s, %s, %s\n", app.Steps.CurrentJT,
              plots.CursorText(0).c_str(), shot.toStdString().c_str(),
              plotsShot.toStdString().c_str(), videoShot.toStdString().c_str());
  return 0;
}
