// The plots window on the headless platform: the Plots command, the window opening with a run
// when it was open last time, the cursor following the time bar, the keys and the playback, and
// a click in a plot moving the current step as the time bar does; the statistics and the
// spectra of the range in view, each on a job of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/spectra.h"
#include "viewer/commands.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::LabelId;
using test::ViewerTest;

// Steps 0.1 s apart whose curves differ from step to step: heave 0.01 jt ft, pitch 0.001 jt
// rad, acceleration 0.5 jt ft/s^2, speed 20 ft/s.
std::vector<test::Step> RisingSteps(int n) {
  auto steps = test::SteadySteps(n, 0.1);
  for (auto& s : steps) {
    s.values[0] = 0.01f * static_cast<float>(s.jt);
    s.values[2] = 0.5f * static_cast<float>(s.jt);
    s.values[3] = 0.001f * static_cast<float>(s.jt);
  }
  return steps;
}

TEST_F(ViewerTest, PlotsCommandShowsTheRunsCurvesAndHidesThem) {
  const auto steps = RisingSteps(50);
  OpenSample(steps);
  EXPECT_FALSE(platform.plots.visible);
  EXPECT_EQ(platform.plots.runsSet, 0);  // nothing is built for a window never shown
  platform.main.Choose(platform::Command::Plots);
  ASSERT_TRUE(platform.plots.visible);
  EXPECT_TRUE(platform.plots.storedOpen);
  EXPECT_EQ(platform.plots.title, "Plots -- R1");
  EXPECT_EQ(platform.plots.steps, 50u);
  ASSERT_NE(platform.plots.curves, nullptr);
  // Each curve in its unit: kt, ft, deg, g.
  const auto& c = *platform.plots.curves;
  EXPECT_EQ(c[0].Unit, "kt");
  EXPECT_FLOAT_EQ(c[0].Pyramid.Values[7], static_cast<float>(20.0 * 3600.0 / 6072.0));
  EXPECT_FLOAT_EQ(c[1].Pyramid.Values[7], 0.07f);
  EXPECT_FLOAT_EQ(c[2].Pyramid.Values[7], static_cast<float>(0.007 * 180.0 / std::numbers::pi));
  EXPECT_FLOAT_EQ(c[3].Pyramid.Values[7], static_cast<float>(3.5 / 32.18));
  // The cursor stands at the current step.
  ASSERT_FALSE(platform.plots.cursorMoves.empty());
  EXPECT_EQ(platform.plots.cursorMoves.back(), 0);
  platform.main.Choose(platform::Command::Plots);
  EXPECT_FALSE(platform.plots.visible);
  EXPECT_FALSE(platform.plots.storedOpen);
}

TEST_F(ViewerTest, PlotsOpenWithARunWhenTheyWereOpenLastTime) {
  platform.plots.storedOpen = true;
  OpenSample(RisingSteps(20));
  EXPECT_TRUE(platform.plots.visible);
  EXPECT_EQ(platform.plots.steps, 20u);
  // The curves came from the open's own pass: every step's value in place.
  ASSERT_NE(platform.plots.curves, nullptr);
  const auto& c = *platform.plots.curves;
  for (std::size_t j = 0; j < 20; ++j) {
    EXPECT_FLOAT_EQ(c[1].Pyramid.Values[j], 0.01f * static_cast<float>(j));
    EXPECT_FLOAT_EQ(c[3].Pyramid.Values[j], static_cast<float>(0.5 * double(j) / 32.18));
  }
  // A second run replaces the first; the window lets go of the first before its history closes.
  OpenSample(RisingSteps(30), test::SampleRun(), test::SampleBoat(), "R2");
  EXPECT_EQ(platform.plots.title, "Plots -- R2");
  EXPECT_EQ(platform.plots.steps, 30u);
  // Closing the window is remembered.
  platform.plots.Close();
  EXPECT_FALSE(platform.plots.storedOpen);
  // An open that fails leaves the window with the run shown.
  platform.main.Choose(platform::Command::Plots);
  platform.runFiles.push_back((dir / "GONE.VRD").string());
  platform.main.Choose(platform::Command::Open);
  EXPECT_NE(platform.plots.curves, nullptr);
  EXPECT_EQ(platform.plots.title, "Plots -- R2");
}

TEST_F(ViewerTest, PlotCursorFollowsTheTimeBarAndTheKeys) {
  OpenSample(RisingSteps(50));
  platform.main.Choose(platform::Command::Plots);
  platform.main.onTimeBarScroll(17);
  EXPECT_EQ(platform.plots.cursorMoves.back(), 17);
  // The values beside the cursor are the step's own.
  const auto& c = *platform.plots.curves;
  ASSERT_EQ(platform.plots.cursorValues.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(platform.plots.cursorValues[i], c[i].Pyramid.Values[17]);
  }
  platform.main.Choose(platform::Command::StepForward);
  EXPECT_EQ(platform.plots.cursorMoves.back(), 18);
  platform.main.Choose(platform::Command::LastStep);
  EXPECT_EQ(platform.plots.cursorMoves.back(), 49);
}

TEST_F(ViewerTest, PlotCursorFollowsEveryFrameOfThePlayback) {
  OpenSample(test::SteadySteps(200, 0.01));
  platform.main.Choose(platform::Command::Plots);
  platform.main.Choose(platform::Command::Go);
  platform.plots.cursorMoves.clear();
  platform.Advance(300);  // first tick: Go's frame (step 0) on screen, step 4 prepared
  for (int k = 0; k < 5; ++k) {
    platform.Advance(40);
    EXPECT_EQ(platform.plots.cursorMoves.back(), app.Video.OnScreen.JT);
  }
  EXPECT_EQ(platform.plots.cursorMoves, (std::vector<std::int64_t>{0, 4, 8, 12, 16, 20}));
  platform.main.Choose(platform::Command::Stop);
  EXPECT_EQ(platform.plots.cursorMoves.back(), 20);
  EXPECT_EQ(app.Steps.CurrentJT, 20);
}

TEST_F(ViewerTest, AClickInAPlotMovesToTheLastStepAtOrBeforeItsTime) {
  const auto steps = RisingSteps(50);
  OpenSample(steps);
  platform.main.Choose(platform::Command::Plots);
  const double t12 = steps[12].t;  // 1.2000000000000002
  const struct {
    const char* name;
    double t;
    int jt;
  } cases[] = {
      {"at a step's time", t12, 12},
      {"just before it", std::nextafter(t12, 0.0), 11},
      {"just after it", std::nextafter(t12, 2.0), 12},
      {"between steps", 1.25, 12},
      {"before the first step", -3.0, 0},
      {"after the last step", 99.0, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.plots.Click(c.t);
    // The same path as the time bar: labels, time bar, frame and cursor.
    EXPECT_EQ(app.Steps.CurrentJT, c.jt);
    EXPECT_EQ(platform.main.position, c.jt);
    EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=" + std::to_string(c.jt));
    EXPECT_EQ(ShownText().substr(0, 12),
              TimeField(steps[static_cast<std::size_t>(c.jt)].t).substr(0, 12));
    EXPECT_EQ(platform.plots.cursorMoves.back(), c.jt);
  }
}

TEST_F(ViewerTest, AClickDuringPlaybackPlaysOnFromThere) {
  OpenSample(test::SteadySteps(200, 0.01));
  platform.main.Choose(platform::Command::Plots);
  platform.main.Choose(platform::Command::Go);
  platform.Advance(300 + 40);
  platform.plots.Click(1.0);  // step 100
  EXPECT_EQ(app.Steps.CurrentJT, 100);
  EXPECT_TRUE(app.Video.Timer->Active());
  platform.Advance(40);
  EXPECT_EQ(app.Video.Current.JT, 104);
  platform.Advance(40);
  EXPECT_EQ(platform.plots.cursorMoves.back(), 104);
}

TEST_F(ViewerTest, AClickWithNoRunDoesNothing) {
  platform.main.Choose(platform::Command::Plots);
  EXPECT_TRUE(platform.plots.visible);
  platform.plots.Click(1.0);
  EXPECT_EQ(app.Steps.CurrentJT, 0);
  EXPECT_TRUE(platform.messages.empty());
}

// 100 steps 0.1 s apart; the acceleration -0.5 g but for impacts of (1 + k) g at steps
// 5 + 10 k, k = 0..9: the highest, 10 g, at step 95.
std::vector<test::Step> ImpactSteps() {
  auto steps = test::SteadySteps(100, 0.1);
  for (auto& s : steps) {
    const int k = (s.jt - 5) / 10;
    s.values[2] = static_cast<float>(s.jt % 10 == 5 ? (1.0 + k) * 32.18 : -0.5 * 32.18);
  }
  return steps;
}

TEST_F(ViewerTest, PlotsShowTheStatisticsOfTheRangeInViewAndFollowAZoom) {
  OpenSample(ImpactSteps());
  platform.main.Choose(platform::Command::Plots);
  const auto& plots = platform.plots;
  // The whole run on showing it: the panel a column of figures with their units.
  EXPECT_FALSE(plots.panel.Header);
  EXPECT_EQ(plots.PanelCell("Steps", "Value", "Run"), "100");
  EXPECT_EQ(plots.PanelCell("From", "Value", "Run"), "0.000");
  EXPECT_EQ(plots.PanelCell("Impacts", "Value", "Impacts"), "10");
  EXPECT_EQ(plots.PanelCell("Highest", "Unit", "Impacts"), "g");
  // The impacts listed, the highest first, with the steps a click goes to.
  ASSERT_EQ(plots.impacts.Steps.size(), 10u);
  EXPECT_EQ(plots.impacts.Steps[0], 95);
  EXPECT_EQ(plots.impacts.Steps[9], 5);
  EXPECT_EQ(plots.impacts.List.Rows[0].Cells, (std::vector<std::string>{"9.500", "10.000"}));
  EXPECT_EQ(plots.impacts.Highest.size(), 10u);
  EXPECT_TRUE(plots.impacts.Marks);
  EXPECT_EQ(plots.impacts.PeaksTitle,
            "10 impact peaks in the range shown: exceedance beside the Rayleigh distribution");
  // A zoom to 2.0 .. 4.95 s: steps 20..49, impacts at 25, 35, 45 (3, 4 and 5 g).
  const int panels = plots.panelsSet;
  platform.plots.ShowRange(2.0, 4.95);
  // "computing..." and the figures, of the statistics and of their spectral figures.
  EXPECT_EQ(plots.panelsSet, panels + 4);
  EXPECT_EQ(plots.PanelCell("From", "Value", "Run"), "2.000");
  EXPECT_EQ(plots.PanelCell("To", "Value", "Run"), "4.900");
  EXPECT_EQ(plots.PanelCell("Steps", "Value", "Run"), "30");
  EXPECT_EQ(plots.PanelCell("Impacts", "Value", "Impacts"), "3");
  EXPECT_EQ(plots.PanelCell("Highest", "Value", "Impacts"), "5.000");
  EXPECT_EQ(plots.impacts.Steps.front(), 45);
  // The same range again computes nothing.
  platform.plots.ShowRange(2.0, 4.95);
  EXPECT_EQ(plots.panelsSet, panels + 4);
  EXPECT_TRUE(platform.messages.empty());
}

// What the panel shows is what "Save as CSV" writes and Copy puts on the clipboard: the columns'
// titles, every row with a field per column, a cell holding a comma, a quote or a line break
// quoted.
TEST_F(ViewerTest, ThePanelAsCsvAndAsTabSeparatedText) {
  OpenSample(ImpactSteps());
  platform.main.Choose(platform::Command::Plots);
  const std::string csv = TableCsv(platform.plots.panel);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "Figure,Value,Unit");
  EXPECT_NE(csv.find("\nRun,,\nFrom,0.000,s\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nA1/10,10.000,g\n"), std::string::npos) << csv;
  const std::string tabs = TableTabs(platform.plots.panel);
  EXPECT_EQ(tabs.substr(0, tabs.find('\n', tabs.find('\n') + 1)), "Run\t\t\nFrom\t0.000\ts");
  DisplayTable odd{{{"Figure", false}, {"Value", true}}, true, {}};
  odd.Rows.push_back(TableRow{TableRow::Kind::Cells, {"a, b", "say \"x\""}});
  odd.Rows.push_back(TableRow{TableRow::Kind::Note, {"two\nlines"}});
  EXPECT_EQ(TableCsv(odd), "Figure,Value\n\"a, b\",\"say \"\"x\"\"\"\n\"two\nlines\",\n");
}

TEST_F(ViewerTest, ClickingAnImpactSeeksToItsStep) {
  const auto steps = ImpactSteps();
  OpenSample(steps);
  platform.main.Choose(platform::Command::Plots);
  platform.plots.ChooseImpact(0);  // the highest: step 95
  EXPECT_EQ(app.Steps.CurrentJT, 95);
  EXPECT_EQ(platform.main.position, 95);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentStep), "at _JT=95");
  EXPECT_EQ(platform.plots.cursorMoves.back(), 95);
  platform.plots.ChooseImpact(3);  // the fourth highest, 7 g at step 65
  EXPECT_EQ(app.Steps.CurrentJT, 65);
  platform.plots.ShowRange(0.0, 2.0);
  platform.plots.ChooseImpact(0);  // in this range the highest is 2 g at step 15
  EXPECT_EQ(app.Steps.CurrentJT, 15);
  platform.plots.ChooseImpact(5);  // no such row
  EXPECT_EQ(app.Steps.CurrentJT, 15);
}

// 400 steps 0.05 s apart (20 samples/s) in a regular sea: heave a sine of 0.5 ft at 0.625 Hz,
// which is the second frequency of a 64-sample segment (df = 20/64 Hz): its peak period of
// encounter is 1.6 s.
std::vector<test::Step> HeavingSteps() {
  auto steps = test::SteadySteps(400, 0.05);
  for (auto& s : steps) {
    s.values[0] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 0.625 * s.t));
  }
  return steps;
}

class SpectraOfTheView : public ViewerTest {
 protected:
  // The heaving run open with its plots, every job done.
  void SetUp() override {
    OpenSample(HeavingSteps(), test::SampleRunInWaves());
    platform.main.Choose(platform::Command::Plots);
    ASSERT_TRUE(platform.messages.empty());
  }
};

TEST_F(SpectraOfTheView, ARangeThatSettlesGetsItsSpectraFromAJobBesideTheStatistics) {
  // The whole run as soon as the window shows it.
  ASSERT_EQ(platform.plots.spectraSet, 2);  // "computing", then the spectra
  ASSERT_TRUE(platform.plots.ShowsSpectra());
  EXPECT_EQ(platform.plots.spectra.Spectra->Samples, 400);
  EXPECT_EQ(platform.plots.spectra.Title, "R1: spectra of 0.000 to 19.950 s");
  // Their spectral figures stand in the panel.
  EXPECT_EQ(platform.plots.PanelCell("Peak period Tp", "Value", "Spectral heave"), "1.600");
  // A zoom to 0..15 s: its statistics and its spectra are two jobs, both under way.
  platform.workers.deferred = true;
  platform.plots.ShowRange(0.0, 15.0);
  EXPECT_EQ(platform.workers.Pending(), 2u);
  EXPECT_TRUE(platform.plots.PanelComputing());
  EXPECT_FALSE(platform.plots.ShowsSpectra());
  EXPECT_EQ(platform.plots.spectra.Lines,
            std::vector<std::string>{"Computing the spectra of the range in view\u2026"});
  EXPECT_EQ(platform.plots.spectraSet, 3);
  EXPECT_EQ(platform.workers.RunPending(), 2);
  ASSERT_EQ(platform.plots.spectraSet, 4);
  const platform::SpectraView& shown = platform.plots.spectra;
  EXPECT_EQ(shown.Title, "R1: spectra of 0.000 to 15.000 s");
  EXPECT_TRUE(shown.Lines.empty());
  // Steps 0..300: 301 samples, segments of 64 (the largest power of two up to n/4), 8 of them.
  ASSERT_TRUE(shown.Spectra);
  EXPECT_EQ(shown.Spectra->Samples, 301);
  const RunSpectra& s = *shown.Spectra;
  EXPECT_EQ(s.Segment, 64);
  EXPECT_EQ(s.Segments, 8);
  EXPECT_NEAR(s.DfHz, 20.0 / 64, 1e-12);  // the median interval of the stored times
  ASSERT_TRUE(s.Heave.Moments.TpS);
  EXPECT_NEAR(*s.Heave.Moments.TpS, 1.6, 1e-9);
  EXPECT_TRUE(s.Response);  // a sea to answer
  // The statistics of the same range came too; the same range again asks for nothing.
  EXPECT_EQ(platform.plots.PanelCell("Steps", "Value", "Run"), "301");
  platform.plots.ShowRange(0.0, 15.0);
  EXPECT_EQ(platform.workers.Pending(), 0u);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SpectraOfTheView, ANewerRangeReplacesTheOneUnderWay) {
  platform.workers.deferred = true;
  platform.plots.ShowRange(0.0, 15.0);
  platform.plots.ShowRange(4.99, 20.0);
  EXPECT_EQ(platform.workers.Pending(), 4u);
  platform.workers.RunPending();
  // Only the newer range's spectra are shown (the older job was told to stop, its outcome
  // dropped).
  EXPECT_EQ(platform.plots.spectraSet, 5);  // two "computing", then the newer range's
  EXPECT_EQ(platform.plots.spectra.Title, "R1: spectra of 4.990 to 20.000 s");
  ASSERT_TRUE(platform.plots.ShowsSpectra());
  EXPECT_EQ(platform.plots.spectra.Spectra->Samples, 300);  // steps 100..399
  EXPECT_EQ(platform.plots.PanelCell("From", "Value", "Run"), "5.000");
}

TEST_F(SpectraOfTheView, ARangeWithoutASpectrumSaysWhyAndKeepsNoOlderOne) {
  const struct {
    const char* name;
    double t0, t1;
    const char* why;
  } cases[] = {
      {"too few samples", 1.0, 2.0, "21 samples in the range: a spectrum needs at least 64"},
      {"a single step", 1.0, 1.0, "1 sample in the range: a spectrum needs at least 64"},
      {"no step", 30.0, 40.0, "no steps in the range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.plots.ShowRange(0.0, 20.0);  // a range with spectra first
    ASSERT_TRUE(platform.plots.ShowsSpectra());
    platform.plots.ShowRange(c.t0, c.t1);
    EXPECT_FALSE(platform.plots.ShowsSpectra());
    EXPECT_EQ(platform.plots.spectra.Lines,
              std::vector<std::string>{"No spectrum: " + std::string(c.why) + "."});
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SpectraOfTheView, SpectraAreComputedOnlyWhileTheWindowIsShown) {
  // Spectra under way when the window is hidden stop, and show nothing.
  platform.workers.deferred = true;
  platform.plots.ShowRange(0.0, 15.0);
  platform.main.Choose(platform::Command::Plots);  // hides the window
  platform.workers.RunPending();
  EXPECT_EQ(platform.plots.spectraSet, 3);  // "computing" only
  EXPECT_FALSE(platform.plots.ShowsSpectra());
  // A range that settles meanwhile gets its statistics but no spectra ...
  platform.plots.ShowRange(2.0, 12.0);
  EXPECT_EQ(platform.workers.Pending(), 1u);
  platform.workers.RunPending();
  EXPECT_EQ(platform.plots.spectraSet, 3);
  EXPECT_EQ(platform.plots.PanelCell("From", "Value", "Run"), "2.000");
  // ... until the window is shown again: then the spectra of the range in view come.
  platform.main.Choose(platform::Command::Plots);
  EXPECT_EQ(platform.plots.spectraSet, 4);
  EXPECT_FALSE(platform.plots.ShowsSpectra());  // computing
  platform.workers.RunPending();
  EXPECT_EQ(platform.plots.spectraSet, 5);
  EXPECT_EQ(platform.plots.spectra.Title, "R1: spectra of 2.000 to 12.000 s");
  EXPECT_TRUE(platform.plots.ShowsSpectra());
}

TEST_F(SpectraOfTheView, ARunLetGoTakesItsSpectraWithIt) {
  ASSERT_TRUE(platform.plots.ShowsSpectra());
  OpenSample(RisingSteps(30), test::SampleRun(), test::SampleBoat(), "R2");
  // The second run: 30 steps, too few; nothing of the first is left.
  EXPECT_FALSE(platform.plots.ShowsSpectra());
  EXPECT_EQ(platform.plots.spectra.Title, "R2: spectra of 0.000 to 2.900 s");
  EXPECT_EQ(platform.plots.spectra.Lines,
            std::vector<std::string>{
                "No spectrum: 30 samples in the range: a spectrum needs at least 64."});
  EXPECT_EQ(platform.plots.PanelCell("Significant double amplitude", "Value", "Spectral heave"),
            "-");
  EXPECT_EQ(platform.plots.panel.Rows.back().Cells.front(),
            "Spectral figures: 30 samples in the range: a spectrum needs at least 64");
}

}  // namespace
}  // namespace vrd
