// File > Export Video... through the headless platform: the dialog's defaults, an export that
// runs in its own thread while the playback goes on, Cancel, and answers that are refused.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "export/qt/exporter.h"
#include "viewer/export_video.h"
#include "viewer/open.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd::test {
namespace {

namespace fs = std::filesystem;

class ExportDialog : public ViewerTest {
 protected:
  ExportDialog() { app.Tools.Exporter = ExportRuns; }

  // File > Export Video...: the export's work is held, as a worker would be busy with it, while
  // the viewer goes on.
  void ChooseExport() {
    platform.workers.deferred = true;
    platform.main.Choose(platform::Command::ExportVideo);
    platform.workers.deferred = false;
  }

  // The export's work runs, and its end comes to the user's thread.
  void WaitForExport() {
    platform.workers.RunPending();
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
  ASSERT_EQ(app.Steps.CurrentJT, 10);
  app.Video.TimeMultiplier = 2.5f;
  platform::ExportChoice c = Choice("png", "pictures");
  c.Range = platform::ExportRange::FromCurrentStep;
  platform.exportAnswers.push_back(c);
  ChooseExport();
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
  EXPECT_EQ(app.Steps.CurrentJT, 10);
  EXPECT_FALSE(app.Export.Job.Running());
  // The next export offers the last answer again.
  ChooseExport();
  ASSERT_EQ(platform.exportShown.size(), 2u);
  EXPECT_EQ(platform.exportShown[1].File, "pictures");
  EXPECT_EQ(platform.exportShown[1].Format, "png");
}

// Runs compared export stacked: the dialog is told how many, the name offered is the first's,
// and a scale too large for the stack is lowered with a note in the message that ends it.
TEST_F(ExportDialog, RunsComparedExportStackedWithANoteWhenTheScaleIsLowered) {
  const auto r1 =
      WriteRunFiles(dir.Path(), "R1", SampleRunInWaves(), SampleBoat(), SteadySteps(21, 0.1));
  const auto r2 =
      WriteRunFiles(dir.Path(), "R2", SampleRun(), SampleBoat(), SteadySteps(11, 0.1, 30.0f));
  OpenChosenRuns(app, {r1.string(), r2.string()});
  ASSERT_TRUE(app.Shown.Comparing());
  platform.main.Choose(platform::Command::LastStep);
  platform::ExportChoice c = Choice("png", "");
  c.Range = platform::ExportRange::FromCurrentStep;  // the last time alone: one frame
  c.Scale = 8;
  platform.exportAnswers.push_back(std::nullopt);  // the defaults offered, then cancelled
  ChooseExport();
  ASSERT_EQ(platform.exportShown.size(), 1u);
  EXPECT_EQ(platform.exportShown[0].Panels, 2u);
  EXPECT_EQ(platform.exportShown[0].File, "R1-compare.mp4");
  c.File = "stacked";
  platform.exportAnswers.push_back(c);
  ChooseExport();
  WaitForExport();
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back(),
            "Exported 1 frame to " + (dir / "stacked").string() + "\n" + StackedScaleNote(8, 2));
  std::ifstream csv(dir / "stacked" / "frames.csv");
  std::string header, first;
  std::getline(csv, header);
  std::getline(csv, first);
  EXPECT_EQ(header, "frame,T,JT R1,T R1,JT R2,T R2");
  EXPECT_EQ(first, "0,2,20,2,10,1");
}

TEST_F(ExportDialog, PlaybackGoesOnWhileExportingAndCancelLeavesNoFile) {
  OpenSample(SteadySteps(3001, 0.01));
  platform.exportAnswers.push_back(Choice("mp4", "long"));
  ChooseExport();
  ASSERT_TRUE(platform.progress.visible);
  // A second export waits for the first.
  ChooseExport();
  EXPECT_EQ(platform.messages.back(), kExportBusy);
  // The playback runs its ticks while the worker draws.
  platform.main.Choose(platform::Command::Go);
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
  ChooseExport();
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
    ChooseExport();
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

// The range of an export: the whole run, from the current step, the range the plots show (offered
// only while they show one), or two times typed; the plots' "export this range" fills in those
// times. The caption, when asked for, is the run's name.
TEST_F(ExportDialog, TheRangeComesFromTheStepThePlotsOrTheTimesTyped) {
  OpenSample(SteadySteps(51, 0.1));
  platform.main.onTimeBarScroll(20);
  using platform::ExportRange;
  const struct {
    const char* name;
    ExportRange range;
    std::string from, to;
    std::optional<std::pair<double, double>> plots;
    std::optional<double> t0, t1;
    const char* error;
  } cases[] = {
      {"whole", ExportRange::WholeRun, "", "", {}, {}, {}, ""},
      {"current", ExportRange::FromCurrentStep, "", "", {}, 2.0, {}, ""},
      {"plots", ExportRange::PlotsView, "", "", std::pair{1.5, 3.25}, 1.5, 3.25, ""},
      {"no plots", ExportRange::PlotsView, "", "", {}, {}, {}, "The plots show no range"},
      {"times", ExportRange::Times, " 1.25", "4 ", {}, 1.25, 4.0, ""},
      {"reversed", ExportRange::Times, "4", "1", {}, {}, {}, "Time range"},
      {"not a time", ExportRange::Times, "a", "1", {}, {}, {}, "Time range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ExportChoice choice = Choice("png", "p");
    choice.Range = c.range;
    choice.From = c.from;
    choice.To = c.to;
    choice.PlotsView = c.plots;
    const ExportRequest r = ReadExportChoice(app, choice);
    if (*c.error != '\0') {
      EXPECT_NE(r.Error.find(c.error), std::string::npos) << r.Error;
      continue;
    }
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Options.From, c.t0);
    EXPECT_EQ(r.Options.To, c.t1);
    EXPECT_EQ(r.Options.Caption, "");
  }
  platform::ExportChoice captioned = Choice("png", "p");
  captioned.Caption = true;
  EXPECT_EQ(ReadExportChoice(app, captioned).Options.Caption, "R1");

  // "Export this range" in the plots: the dialog opens on those times; the plots' own range is
  // offered while they are shown.
  platform.main.Choose(platform::Command::Plots);
  platform.plots.onViewChanged(0.5, 2.5);
  platform.exportAnswers.push_back(std::nullopt);
  platform.plots.onExportRange(1.0, 2.0);
  ASSERT_EQ(platform.exportShown.size(), 1u);
  EXPECT_EQ(platform.exportShown[0].Range, ExportRange::Times);
  EXPECT_EQ(platform.exportShown[0].From, "1.000");
  EXPECT_EQ(platform.exportShown[0].To, "2.000");
  ASSERT_TRUE(platform.exportShown[0].PlotsView.has_value());
  EXPECT_EQ(*platform.exportShown[0].PlotsView, std::pair(0.5, 2.5));
}

TEST(ExportProgress, CountsTheFramesOfTheFile) {
  EXPECT_EQ(ExportProgressText(ExportFormat::Mp4, 87, 3002), "Frame 87 of 3,002");
  // A GIF draws its 1,501 frames twice: for the palette, then for the file.
  EXPECT_EQ(ExportProgressText(ExportFormat::Gif, 87, 3002), "Choosing colours: frame 87 of 1,501");
  EXPECT_EQ(ExportProgressText(ExportFormat::Gif, 1588, 3002), "Frame 87 of 1,501");
}

}  // namespace
}  // namespace vrd::test
