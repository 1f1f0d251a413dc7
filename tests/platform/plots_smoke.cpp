// The plots window on a real X server under a window manager: the viewer opens a run written
// here with the plots window, plays it for a second, and saves the whole screen as a picture
// (argv[1]) for a person to look at, and the window's statistics, peaks and spectra beside it.
// Fails when the plots window overlaps the main or the video window, shows no curve, its cursor
// did not follow the playback, or its spectra tab shows no spectrum.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures.h"
#include "smoke_support.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"

namespace {

using vrd::test::ScriptedPlatform;
using vrd::test::Wait;

int Fail(const char* what) {
  std::fprintf(stderr, "plots smoke test failed: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The window's remembered place and state go to a folder of this run, not the user's.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication qapp(argc, argv);
  QApplication::setOrganizationName("VRDView2Tests");
  QApplication::setApplicationName("VRDView2PlotsSmoke");
  const QString shot = argc > 1 ? argv[1] : vrd::test::BesideTheProgram("plots-smoke.png");
  vrd::test::TempDir dir;
  const vrd::RunParams run = vrd::test::SampleRunInWaves();
  // 60 s of a boat pitching and heaving in waves, slowing down a little, with slams.
  std::vector<vrd::test::Step> steps = vrd::test::SteadySteps(6000, 0.01, 25.0f, 0.5f);
  for (auto& s : steps) {
    const double t = s.t;
    s.values[0] = static_cast<float>(0.5 + 0.4 * std::sin(1.3 * t));
    s.values[3] = static_cast<float>(0.05 + 0.03 * std::sin(1.3 * t - 0.6));
    const double slam = std::fmod(t, 4.8) < 0.05 ? 60.0 : 0.0;
    s.values[2] = static_cast<float>(8.0 * std::cos(1.3 * t) + slam);
    s.values[7] = static_cast<float>(25.0 - 0.05 * t + 0.3 * std::sin(0.4 * t));
  }
  const auto vrd =
      vrd::test::WriteRunFiles(dir.Path(), "SLAMS", run, vrd::test::SampleBoat(), steps,
                               "Plots smoke test: the sample boat in a regular sea.\n");

  ScriptedPlatform platform;
  platform.runFile = vrd.string();
  vrd::App app(platform);
  vrd::ConnectCommands(app);
  platform.Main().Show();
  Wait(200);
  platform.MainQt().Action(vrd::platform::Command::Open)->trigger();
  if (!vrd::test::WaitForJobs(app)) {
    return Fail("the run did not open");
  }
  if (!platform.messages.empty()) {
    return Fail(platform.messages.front().c_str());
  }
  platform.MainQt().Action(vrd::platform::Command::Plots)->trigger();
  if (!vrd::test::WaitForJobs(app)) {
    return Fail("the plots did not come");
  }
  Wait(300);
  auto& plots = platform.PlotsQt();
  if (!plots.isVisible()) {
    return Fail("no plots window");
  }
  platform.MainQt().Action(vrd::platform::Command::Go)->trigger();
  Wait(1500);
  platform.MainQt().Action(vrd::platform::Command::Stop)->trigger();
  Wait(200);
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  if (!image.save(shot)) {
    return Fail("cannot save the screenshot");
  }
  const QRect plotsFrame = plots.frameGeometry();
  const auto rect = [](const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
           std::to_string(r.x()) + "+" + std::to_string(r.y());
  };
  std::printf("main %s, video %s, plots %s\n", rect(platform.MainQt().frameGeometry()).c_str(),
              rect(platform.VideoQt().frameGeometry()).c_str(), rect(plotsFrame).c_str());
  if (plotsFrame.intersects(platform.VideoQt().frameGeometry())) {
    return Fail("the plots window overlaps the video window");
  }
  if (plotsFrame.intersects(platform.MainQt().frameGeometry())) {
    return Fail("the plots window overlaps the main window");
  }
  const std::string expected = "_JT = " + std::to_string(app.Steps.CurrentJT);
  if (app.Steps.CurrentJT < 40 || plots.CursorTimeText().find(expected) == std::string::npos) {
    return Fail("the cursor did not follow the playback");
  }
  // The speed curve's blue is drawn in the window.
  if (vrd::test::PixelsNear(plots.grab().toImage(), QColor(0, 90, 170)) < 200) {
    return Fail("no speed curve in the plots window");
  }
  // The statistics of the run beside the plots, its impacts listed; a click on the highest
  // puts the cursor at its time.
  if (plots.StatsPanel()->rowCount() == 0 || plots.ImpactList()->rowCount() == 0) {
    return Fail("no statistics or no impacts beside the plots");
  }
  const std::string highestAt = plots.ImpactList()->item(0, 0)->text().toStdString();
  emit plots.ImpactList()->cellClicked(0, 0);
  Wait(200);
  if (plots.CursorTimeText().find("_T = " + highestAt + " s") == std::string::npos) {
    return Fail("a click on the highest impact did not move there");
  }
  const QString statsShot = QString(shot).replace(".png", "-stats.png");
  if (!plots.grab().save(statsShot)) {
    return Fail("cannot save the statistics' picture");
  }
  plots.Tabs()->setCurrentIndex(1);
  Wait(300);
  const QString peaksShot = QString(shot).replace(".png", "-peaks.png");
  if (!plots.grab().save(peaksShot)) {
    return Fail("cannot save the peaks' picture");
  }
  plots.Tabs()->setCurrentIndex(2);
  if (!vrd::test::WaitForJobs(app)) {
    return Fail("the spectra did not come");
  }
  Wait(300);
  if (!plots.Spectra().HasSpectra()) {
    return Fail(("no spectra: " + plots.Spectra().Caption().toStdString()).c_str());
  }
  const QString spectraShot = QString(shot).replace(".png", "-spectra.png");
  if (!plots.grab().save(spectraShot)) {
    return Fail("cannot save the spectra's picture");
  }
  std::printf("plots smoke test: cursor at step %d (%s); screenshots %s, %s, %s, %s\n",
              app.Steps.CurrentJT, plots.CursorTimeText().c_str(), shot.toStdString().c_str(),
              statsShot.toStdString().c_str(), peaksShot.toStdString().c_str(),
              spectraShot.toStdString().c_str());
  return 0;
}
