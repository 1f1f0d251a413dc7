// The real windows on a real X server: the viewer opens a run written here, plays it for a
// second, and the whole screen is saved as a picture (argv[1]) for a person to look at.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "platform/qt/qt_platform.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"

namespace {

// The Qt platform with the open dialog answered and message boxes counted, not waited for.
class ScriptedPlatform : public vrd::platform::QtPlatform {
 public:
  std::string runFile;
  std::vector<std::string> messages;
  std::optional<std::string> AskRunFile() override { return runFile; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

int Fail(const char* what) {
  std::fprintf(stderr, "viewer smoke test failed: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const QString shot = argc > 1 ? argv[1] : "viewer-smoke.png";
  vrd::test::TempDir dir;
  vrd::RunParams run = vrd::test::SampleRun();
  run.Waves = 2;  // a sinusoidal sea, 2 ft high, 40 ft long
  run.WHHS = 2;
  run.WSteep = 0.05f;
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
  platform.MainQt().Action("Open2")->trigger();
  if (!platform.messages.empty()) {
    return Fail(platform.messages.front().c_str());
  }
  if (!app.State.VideoReady || !platform.VideoQt().isVisible()) {
    return Fail("no video window");
  }
  platform.MainQt().Action("Go")->trigger();
  Wait(1000);
  if (app.State.PlaybackJT < 40) {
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
  platform.MainQt().Action("Stop1")->trigger();
  std::printf("viewer smoke test: played to step %d; screenshot %s\n", app.State.PlaybackJT,
              shot.toStdString().c_str());
  return 0;
}
