// Shared by the programs that drive the real windows on an X server: the Qt platform with the
// open dialog answered and message boxes counted, and a wait that keeps the event loop running.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_platform.h"

namespace vrd::test {

// The Qt platform with the open dialog answered and message boxes counted, not waited for.
class ScriptedPlatform : public platform::QtPlatform {
 public:
  std::string runFile;
  std::vector<std::string> messages;
  std::optional<std::string> AskRunFile() override { return runFile; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Lets `ms` milliseconds pass with the windows painting and the timers firing.
inline void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace vrd::test
