// main() of the Qt test suites: a Qt application exists before any test runs (fonts, widgets).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // Tests never need a display; CTest's listing of the tests runs without its environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The windows store their settings (recent runs, the video's size): in a folder of the test
  // run's own, never in the user's.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  // The runs table's cache of unchanged runs, likewise.
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("VRDView2Tests");
  QApplication::setApplicationName("VRDView2Tests");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
