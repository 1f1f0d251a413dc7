// File > Export Video... through the headless platform: the dialog's defaults, an export that
// runs in its own thread while the playback goes on, Cancel, and answers that are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "export/qt/exporter.h"
#include "viewer/export_video.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd::test {
namespace {

namespace fs = std::filesystem;

class ExportDialog : public ViewerTest {
 protected:
  ExportDialog() { platform.exporter = ExportRun; }

  // Lets the export timer tick until the progress window closes (the worker runs in real time).
  void WaitForExport() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (platform.progress.visible && std::chrono::steady_clock::now() < end) {
      platform.Advance(kExportPollMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(platform.progress.visible) << "the export did not end";
  }

  platform::ExportChoice Choice(const std::string& format, const std::string& file) {
    platform::ExportChoice c;
    c.Format = format;
    c.Fps = "10";
    c.Multiplier = "1";
    c.File = file;
    return c;
  }
};

TEST_F(ExportDialog, ExportsFromTheCurrentStepBesideTheRun) {
  OpenSample(SteadySteps(21, 0.1));
  platform.main.onTimeBarScroll(10);
  ASSERT_EQ(app.State.CurrentJT, 10);
  app.State.TimeMultiplier = 2.5f;
  platform::ExportChoice c = Choice("png", "pictures");
  c.FromCurrentStep = true;
  platform.exportAnswers.push_back(c);
  platform.main.Choose("ExportVideo1");
  // The dialog offered the current multiplier and a name after the run.
  ASSERT_EQ(platform.exportShown.size(), 1u);
  EXPECT_EQ(platform.exportShown[0].Multiplier, "2.50");
  EXPECT_EQ(platform.exportShown[0].Format, "mp4");
  EXPECT_EQ(platform.exportShown[0].File, "R1.mp4");
  EXPECT_EQ(platform.exportShown[0].Fps, "25");
  EXPECT_TRUE(platform.progress.visible);
  WaitForExport();
  // From step 10 (1.0 s) to the end (2.0 s) at 10 fps: 11 frames, into a folder beside the run.
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back(), "Exported 11 frames to " + (dir / "pictures").string());
  EXPECT_TRUE(fs::exists(dir / "pictures" / "frame_000010.png"));
  EXPECT_FALSE(fs::exists(dir / "pictures" / "frame_000011.png"));
  std::ifstream csv(dir / "pictures" / "frames.csv");
  std::string header, first;
  std::getline(csv, header);
  std::getline(csv, first);
  EXPECT_EQ(first, "0,10,1");
  // The viewer's own state is untouched.
  EXPECT_EQ(app.State.CurrentJT, 10);
  EXPECT_FALSE(platform.exportTimer.Active());
  // The next export offers the last answer again.
  platform.main.Choose("ExportVideo1");
  ASSERT_EQ(platform.exportShown.size(), 2u);
  EXPECT_EQ(platform.exportShown[1].File, "pictures");
  EXPECT_EQ(platform.exportShown[1].Format, "png");
}

TEST_F(ExportDialog, PlaybackGoesOnWhileExportingAndCancelLeavesNoFile) {
  OpenSample(SteadySteps(3001, 0.01));
  platform.exportAnswers.push_back(Choice("mp4", "long"));
  platform.main.Choose("ExportVideo1");
  ASSERT_TRUE(platform.progress.visible);
  // A second export waits for the first.
  platform.main.Choose("ExportVideo1");
  EXPECT_EQ(platform.messages.back(), kExportBusy);
  // The playback runs its ticks while the worker draws.
  platform.main.Choose("Go");
  const int before = platform.video.presents;
  platform.Advance(2000);
  EXPECT_GT(platform.video.presents, before + 10);
  platform.progress.Cancel();
  const std::size_t messages = platform.messages.size();
  WaitForExport();
  EXPECT_EQ(platform.messages.size(), messages) << platform.messages.back();
  EXPECT_FALSE(fs::exists(dir / "long.mp4"));
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    EXPECT_EQ(e.path().filename().string().find(".long"), std::string::npos) << e.path();
  }
}

TEST_F(ExportDialog, RefusedAnswersSayWhatIsAllowed) {
  platform.main.Choose("ExportVideo1");
  EXPECT_EQ(platform.messages.back(), kExportNoRun);
  EXPECT_TRUE(platform.exportShown.empty());
  OpenSample(SteadySteps(21, 0.1));
  const struct {
    std::string format, fps, multiplier;
    int scale;
    std::string file, mustSay;
  } bad[] = {
      {"mp4", "abc", "1", 1, "x", "Frames per second"},
      {"mp4", "0", "1", 1, "x", "Frames per second"},
      {"mp4", "25", "-1", 1, "x", "Time multiplier"},
      {"mp4", "25", "1", 9, "x", "Scale"},
      {"mp4", "25", "1", 1, "  ", "name of the file"},
      {"avi", "25", "1", 1, "x", "format"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.mustSay);
    platform::ExportChoice c = Choice(b.format, b.file);
    c.Fps = b.fps;
    c.Multiplier = b.multiplier;
    c.Scale = b.scale;
    platform.exportAnswers.push_back(c);
    platform.main.Choose("ExportVideo1");
    EXPECT_NE(platform.messages.back().find(b.mustSay), std::string::npos)
        << platform.messages.back();
    EXPECT_FALSE(platform.progress.visible);
  }
  // A name without the format's extension gets it.
  const ExportRequest r = ReadExportChoice(app, Choice("webm", "clip"));
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Options.Out, dir / "clip.webm");
  EXPECT_EQ(r.Options.Format, ExportFormat::WebM);
  EXPECT_FALSE(r.Options.From.has_value());
}

}  // namespace
}  // namespace vrd::test
