// The real windows on a real X server: the viewer opens a run written here and plays it for a
// second, the multiplier dialog opens on top of the video window, and the whole screen is saved
// as a picture (argv[1]) for a person to look at.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "pictures.h"
#include "smoke_support.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"

namespace {

using vrd::test::ScriptedPlatform;
using vrd::test::Wait;

int Fail(const char* what) {
  std::fprintf(stderr, "viewer smoke test failed: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The windows' remembered places go to a folder of this run, not the user's.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication qapp(argc, argv);
  QApplication::setOrganizationName("VRDView2Tests");
  QApplication::setApplicationName("VRDView2ViewerSmoke");
  const QString shot = argc > 1 ? argv[1] : vrd::test::BesideTheProgram("viewer-smoke.png");
  vrd::test::TempDir dir;
  const vrd::RunParams run = vrd::test::SampleRunInWaves();  // sinusoidal, 2 ft high, 40 ft long
  std::vector<vrd::test::Step> steps = vrd::test::SteadySteps(500, 0.01, 25.0f, 0.5f);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].values[3] = 0.05f;  // bow up
  }
  const auto vrd =
      vrd::test::WriteRunFiles(dir.Path(), "SMOKE", run, vrd::test::SampleBoat(), steps,
                               "Smoke test: the sample boat in a regular sea.\n");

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
  if (!app.Video.Ready || !platform.VideoQt().isVisible()) {
    return Fail("no video window");
  }
  platform.MainQt().Action(vrd::platform::Command::Go)->trigger();
  Wait(1000);
  if (app.Video.Current.JT < 40) {
    return Fail("playback did not advance");
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage image = screen->grabWindow(0).toImage();
  if (!image.save(shot)) {
    return Fail("cannot save the screenshot");
  }
  // The video window shows the blue sea line somewhere on the screen.
  const QImage frame = platform.VideoQt().grab().toImage();
  bool blue = false;
  for (int y = 0; y < frame.height() && !blue; ++y) {
    for (int x = 0; x < frame.width() && !blue; ++x) {
      blue = frame.pixel(x, y) == 0xFF0000FF;
    }
  }
  if (!blue) {
    return Fail("no sea line in the video window");
  }
  // The multiplier dialog, opened while the video plays, is on top: what the screen shows where
  // the dialog is, is the dialog itself, not the video window.
  double onTop = 0;
  QTimer::singleShot(500, [&onTop] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      return;
    }
    const QImage own = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = dialog->mapToGlobal(QPoint(0, 0));
    const QImage seen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, at.x(), at.y(), own.width(), own.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    long same = 0;
    for (int y = 0; y < own.height() && y < seen.height(); ++y) {
      for (int x = 0; x < own.width() && x < seen.width(); ++x) {
        same += own.pixel(x, y) == seen.pixel(x, y) ? 1 : 0;
      }
    }
    onTop = static_cast<double>(same) / (static_cast<double>(own.width()) * own.height());
    if (auto* edit = dialog->findChild<QLineEdit*>("Edit1")) {
      edit->setText("2");
    }
    dialog->accept();
  });
  // The user has dragged the video over the middle of the main window, where a dialog of the
  // main window would open.
  platform.VideoQt().move(platform.MainQt().frameGeometry().center() -
                          QPoint(platform.VideoQt().width() / 2, platform.VideoQt().height() / 2));
  Wait(200);
  platform.MainQt().Action(vrd::platform::Command::VideoTimeAdj)->trigger();
  if (onTop < 0.9) {
    std::fprintf(stderr, "the dialog shows %.0f %% of its own pixels on the screen\n", 100 * onTop);
    return Fail("the multiplier dialog is not on top of the video window");
  }
  if (app.Video.TimeMultiplier != 2.0f) {
    return Fail("the multiplier dialog did not set 2");
  }
  platform.MainQt().Action(vrd::platform::Command::Stop)->trigger();
  std::printf("viewer smoke test: played to step %d; screenshot %s\n", app.Video.Current.JT,
              shot.toStdString().c_str());
  return 0;
}
