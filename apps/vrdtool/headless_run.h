// A run opened exactly as the viewer opens it, on the headless platform, for the commands that
// need the prepared hull, sea and video.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "viewer/app.h"

namespace vrd::tool {

class HeadlessRun {
 public:
  // Opens `vrd`; throws ToolError naming the fault when the open does not end with the video
  // set up. Every message raised is kept in `log`.
  explicit HeadlessRun(const std::filesystem::path& vrd);
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  platform::HeadlessPlatform platform;
  App app{platform};
  std::vector<std::string>& log;  // the command's ToolLog()
};

// A Qt application for drawing pictures (the renderer needs fonts); no display is used unless
// QT_QPA_PLATFORM names one.
std::unique_ptr<QGuiApplication> OffscreenGui();
// The same with widgets, for the commands that draw the plots window's plots.
std::unique_ptr<QApplication> OffscreenWidgets();

}  // namespace vrd::tool
