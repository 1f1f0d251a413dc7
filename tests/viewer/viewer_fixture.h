// A fresh viewer on the headless platform, with helpers to open a run written by the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"

namespace vrd::test {

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() : app(platform) { ConnectCommands(app); }

  // Answers the open dialog with `vrd` and runs File > Open.
  void Open(const std::filesystem::path& vrd) {
    platform.runFiles.push_back(vrd.string());
    platform.main.Choose(platform::Command::Open);
  }

  // Writes a run over the sample boat with `steps` and opens it.
  std::filesystem::path OpenSample(const std::vector<Step>& steps, RunParams run = SampleRun(),
                                   BoatRecord boat = SampleBoat(), const std::string& name = "R1") {
    auto vrd = WriteRunFiles(dir.Path(), name, run, boat, steps);
    Open(vrd);
    return vrd;
  }

  std::vector<platform::CanvasOp> Shown(platform::CanvasOp::Kind kind) const {
    std::vector<platform::CanvasOp> out;
    std::copy_if(platform.video.shown.begin(), platform.video.shown.end(), std::back_inserter(out),
                 [kind](const platform::CanvasOp& op) { return op.kind == kind; });
    return out;
  }

  std::string ShownText() const {
    const auto texts = Shown(platform::CanvasOp::Text);
    return texts.empty() ? std::string() : texts.back().text;
  }

  TempDir dir;
  platform::HeadlessPlatform platform;
  App app;
};

}  // namespace vrd::test
