// The delivered set as the user gets it, made into a temporary folder: the same bytes every
// time; every run opens in the viewer without a message and its hull and sea line stay inside
// the picture; the boats are plausible planing hulls; the set holds the cases it promises; the
// time histories hold what the motion model says they hold; and the design series holds its
// twenty runs of one hull, each with the impacts its A1/100 needs and the A1/10 of the impact
// relation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <set>

#include "analysis/series.h"
#include "demo/boats.h"
#include "demo/demo.h"
#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"
#include "hull/spline_hull.h"
#include "platform/headless/headless.h"
#include "run/scene.h"
#include "support/fixtures.h"
#include "viewer/app.h"
#include "viewer/commands.h"
#include "viewer/playback_control.h"

namespace vrd::demo {
namespace {

namespace fs = std::filesystem;

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kFtPerSecondPerKnot = 6072.0 / 3600.0;
// A run of more steps than kEveryStepLimit (the long run) is drawn at an evenly spread sample
// of kSampledSteps + 1 steps; every other run at every step.
constexpr int kEveryStepLimit = 20000;
constexpr int kSampledSteps = 2000;

class DeliveredSet : public ::testing::Test {
 protected:
  // The set is made once for all the tests of a process (about a second).
  static void SetUpTestSuite() {
    folder_ = std::make_unique<test::TempDir>();
    set_ = std::make_unique<DemoSet>(MakeDemo(folder_->Path()));
  }
  static void TearDownTestSuite() {
    set_.reset();
    folder_.reset();
  }
  static fs::path Folder() { return folder_->Path(); }
  static const DemoSet& Set() { return *set_; }

 private:
  static std::unique_ptr<test::TempDir> folder_;
  static std::unique_ptr<DemoSet> set_;
};

std::unique_ptr<test::TempDir> DeliveredSet::folder_;
std::unique_ptr<DemoSet> DeliveredSet::set_;

// The files under `folder`, its subfolders' too, by their paths relative to it.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      names.push_back(fs::relative(entry.path(), folder).generic_string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every run of the set with the folder it lies in: the runs, then the design series.
struct PlacedRun {
  fs::path Folder;
  DemoRunSpec Spec;
};

std::vector<PlacedRun> AllRuns(const fs::path& folder) {
  std::vector<PlacedRun> runs;
  for (const DemoRunSpec& spec : DemoRuns()) {
    runs.push_back({folder, spec});
  }
  for (const DemoRunSpec& spec : SeriesRuns()) {
    runs.push_back({folder / kSeriesFolder, spec});
  }
  return runs;
}

TEST_F(DeliveredSet, MakingItTwiceGivesTheSameBytes) {
  test::TempDir other;
  const DemoSet again = MakeDemo(other.Path());
  ASSERT_EQ(FilesIn(Folder()), FilesIn(other.Path()));
  EXPECT_EQ(again.Files, Set().Files);
  std::vector<std::string> listed = Set().Files;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, FilesIn(Folder()));  // every file written is listed, once
  for (const std::string& name : FilesIn(Folder())) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::ReadBytes(Folder() / name) == test::ReadBytes(other.Path() / name));
  }
}

// Is every drawn point of the frame inside the 620 x 300 picture?
bool InsidePicture(const DisplayList& list) {
  for (int i = 0; i < list.Count; ++i) {
    const DisplayPoint p = list.Entries[static_cast<std::size_t>(i)];
    if (p.x == kOpenMarker || p.x == kEndMarker || p.x == kListEnd) {
      continue;
    }
    const Pixel px = ToPixel(p);
    if (px.px < 0 || px.px >= kFrameWidth || px.py < 0 || px.py >= kFrameHeight) {
      return false;
    }
  }
  return true;
}

// Every run, the design series' too, is opened through File > Open on the headless viewer and
// drawn at every step (a long run, and a run of the series, at kSampledSteps + 1 evenly spread
// steps): no message, and the hull and the sea line inside the picture in at least 99 % of the
// steps drawn.
TEST_F(DeliveredSet, EveryRunOpensWithoutMessageAndStaysInThePicture) {
  for (const auto& [folder, spec] : AllRuns(Folder())) {
    SCOPED_TRACE(spec.Name);
    platform::HeadlessPlatform platform;
    App app(platform);
    ConnectCommands(app);
    platform.runFiles.push_back((folder / (spec.Name + ".VRD")).string());
    platform.main.Choose(platform::Command::Open);
    ASSERT_TRUE(platform.messages.empty()) << platform.messages.front();
    ASSERT_TRUE(app.Video.Ready);
    EXPECT_EQ(platform.main.caseText.substr(0, spec.Name.size()), spec.Name);

    const int last = app.Shown.Run()->LastStep();
    const bool sampled = last > kEveryStepLimit || spec.FollowsImpactRelation;
    const int stride = sampled ? last / kSampledSteps : 1;
    int drawn = 0, inside = 0;
    for (int jt = 0; jt <= last; jt += stride) {
      CommandScope command(app.messages);
      DrawStep(app, jt);
      ++drawn;
      inside += InsidePicture(app.Video.Current.Panels.at(0).List) ? 1 : 0;
    }
    EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
    EXPECT_GE(drawn, std::min(last + 1, kSampledSteps + 1));
    EXPECT_GE(inside, 0.99 * drawn) << inside << " of " << drawn << " frames inside";
    if (last >= 200000) {
      // The long run shows the time bar's stride: a page step of more than 20 steps.
      EXPECT_GT(app.Steps.Stride, 1);
      EXPECT_EQ(platform.main.pageStep, 20 * app.Steps.Stride);
    }
  }
}

// A boat of the set prepared as the viewer prepares it, over flat water.
RunScene Prepare(const fs::path& folder, const std::string& file, Messages& messages) {
  BoatRecord boat{};
  ReadBoatFile(folder / file, boat);
  return PrepareScene(test::SampleRun(), boat,
                      SplineSource{folder, FileNameOnly(SplineName(boat)), file}, messages);
}

int LinesOf(const fs::path& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n += line.find_first_not_of(" \t\r") != std::string::npos ? 1 : 0;
  }
  return n;
}

// Length 20 to 60 ft, chine beam 0.25 to 0.4 of the length, deadrise 10 to 25 deg at the
// transom, a hull depth at the transom of 0.08 to 0.2 of the length, and at every drawn
// station aft of the bow point the keel below the chines and the sheer above them.
TEST_F(DeliveredSet, BoatsArePlausiblePlaningHulls) {
  std::set<int> types;
  std::set<SplineVariant> splineVariants;
  int slopeTables = 0;
  for (const DemoBoat& demoBoat : DemoBoats()) {
    SCOPED_TRACE(demoBoat.File);
    std::vector<std::string> log;
    Messages messages;
    messages.AttachLog(&log);
    const RunScene p = Prepare(Folder(), demoBoat.File, messages);
    EXPECT_TRUE(log.empty()) << log.front();
    const double L = p.Boat.Length;
    EXPECT_GE(L, 20);
    EXPECT_LE(L, 60);

    double beam = 0;
    for (int i = 1; i <= kDrawnStations; ++i) {
      SCOPED_TRACE(i);
      const HullSection& s = p.Stations[static_cast<std::size_t>(i)];
      beam = std::max(beam, 2 * s.ChineHalfBreadth);
      EXPECT_GE(s.KeelZ, s.Chine2Z);
      EXPECT_GE(s.Chine2Z, s.ChineZ);
      EXPECT_GT(s.KeelZ, s.ChineZ);
      EXPECT_GT(s.SheerZ, -s.ChineZ);
    }
    EXPECT_GE(beam / L, 0.25);
    EXPECT_LE(beam / L, 0.4);
    const HullSection& transom = p.Stations[kDrawnStations];
    const double deadrise =
        std::atan2(transom.KeelZ - transom.Chine2Z, transom.Chine2HalfBreadth) * kRadToDeg;
    EXPECT_GE(deadrise, 10);
    EXPECT_LE(deadrise, 25);
    const double depth = transom.KeelZ + transom.SheerZ;
    EXPECT_GE(depth / L, 0.08);
    EXPECT_LE(depth / L, 0.2);

    const int hullType = p.Boat.HullType;
    types.insert(std::min(hullType, 7));
    if (hullType >= 7) {
      splineVariants.insert(VariantOf(p.Boat));
    }
    slopeTables += hullType < 7 && p.Boat.SlopeTables ? 1 : 0;
    if (!demoBoat.TableFile.empty()) {
      const int points = LinesOf(Folder() / demoBoat.TableFile);
      EXPECT_GE(points, 10);
      EXPECT_LE(points, 20);
    }
  }
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(splineVariants, (std::set<SplineVariant>{SplineVariant::First, SplineVariant::Second,
                                                     SplineVariant::Third}));
  EXPECT_EQ(slopeTables, 1);
}

// Every sea state, head and following seas, one run file in the old layout, runs of 20 to
// 60 s at steps of 0.01 to 0.05 s and one of at least 200,000 steps; waves 1 to 6 ft high and
// one to three and a half boat lengths long.
TEST_F(DeliveredSet, HoldsEveryCaseItPromises) {
  std::set<int> seaStates;
  std::set<int> directions;
  int oldLayouts = 0, longRuns = 0;
  for (const DemoRunSpec& spec : DemoRuns()) {
    SCOPED_TRACE(spec.Name);
    const fs::path vrd = Folder() / (spec.Name + ".VRD");
    oldLayouts += test::ReadBytes(vrd).front() <= kOldLayoutMaxByte ? 1 : 0;
    RunParams run{};
    ReadRunFile(vrd, run);
    BoatRecord boat{};
    ReadBoatFile(Folder() / FileNameOnly(BoatFileName(run)), boat);
    // The records are packed: their fields are copied before the checks take references.
    const int waves = run.Waves, components = run.RWvN, stokes = run.Stokes;
    const double height = run.WHHS, steepness = run.WSteep, boatLength = boat.Length;
    seaStates.insert(waves);
    if (waves != static_cast<int>(SeaState::Flat)) {
      directions.insert(run.Head);
      EXPECT_GE(height, 1.0);
      EXPECT_LE(height, 6.0);
      EXPECT_GE(height / steepness / boatLength, 1.0);
      EXPECT_LE(height / steepness / boatLength, 3.5);
    }
    if (waves == static_cast<int>(SeaState::Random)) {
      EXPECT_GE(components, 20);
      EXPECT_LE(components, 40);
    }
    if (waves == static_cast<int>(SeaState::Stokes)) {
      EXPECT_EQ(stokes, 5);
    }
    TimeHistory h;
    Messages messages;
    ASSERT_EQ(OpenHistory(h, (Folder() / spec.Name).string(), messages), OpenResult::Opened);
    const int last = h.Header.LastStep;
    const double start = h.Header.StartTime, end = h.Header.EndTime;
    const double dt = (end - start) / last;
    EXPECT_GE(dt, 0.01 - 1e-12);
    EXPECT_LE(dt, 0.05 + 1e-12);
    if (last >= 200000) {
      ++longRuns;
    } else {
      EXPECT_GE(end, 20.0);
      EXPECT_LE(end, 60.0);
    }
    CloseHistory(h);
  }
  EXPECT_EQ(seaStates, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(directions, (std::set<int>{0, 1}));
  EXPECT_EQ(oldLayouts, 1);
  EXPECT_EQ(longRuns, 1);
}

std::string TextOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The design series: the twenty runs of one hull in series/ beside their own boat file (its
// folder holds nothing else), random head seas of 1 to 4 ft at 15 to 35 kt, at most 30 MB;
// every run opens as a row of the series with its figures, has at least 100 impacts (so that its
// A1/100 has a value) and the A1/10 of the impact relation within 3 %, so that the A1/10 grows
// with speed in every sea and with the wave height at every speed; its case description says so.
TEST_F(DeliveredSet, DesignSeriesFollowsTheImpactRelation) {
  const fs::path folder = Folder() / kSeriesFolder;
  std::uintmax_t bytes = 0;
  std::vector<std::string> expected{kSeriesBoatFile};
  for (const auto& entry : fs::directory_iterator(folder)) {
    bytes += entry.file_size();
  }
  EXPECT_LE(bytes, 30u << 20);
  const std::vector<DemoRunSpec> specs = SeriesRuns();
  ASSERT_EQ(specs.size(), 20u);
  std::vector<fs::path> files;
  for (const DemoRunSpec& spec : specs) {
    files.push_back(folder / (spec.Name + ".VRD"));
    for (const char* ext : {".PTS", ".TXT", ".VRD"}) {
      expected.push_back(spec.Name + ext);
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(folder), expected);

  const std::vector<SeriesRow> rows = ComputeSeries(files, SeriesOptions{});
  BoatRecord boat{};
  ReadBoatFile(folder / kSeriesBoatFile, boat);
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  const RunScene scene = Prepare(folder, kSeriesBoatFile, messages);
  double beam = 0;
  for (const HullSection& section : scene.Stations) {
    beam = std::max(beam, 2 * section.ChineHalfBreadth);
  }
  const HullSection& transom = scene.Stations[kDrawnStations];
  const double deadrise =
      std::atan2(transom.KeelZ - transom.Chine2Z, transom.Chine2HalfBreadth) * kRadToDeg;
  std::map<std::pair<double, double>, double> a110;  // (height, speed) -> A1/10
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const DemoRunSpec& spec = specs[i];
    const SeriesRow& row = rows[i];
    SCOPED_TRACE(spec.Name);
    ASSERT_TRUE(row.Ok) << row.Error;
    EXPECT_TRUE(row.Messages.empty()) << row.Messages.front();
    EXPECT_EQ(row.BoatFile, kSeriesBoatFile);
    EXPECT_EQ(row.SeaStateName, "Random Sea");
    EXPECT_EQ(row.Heading, SeaHeading::Head);
    ASSERT_TRUE(row.WaveHeightFt);
    EXPECT_NEAR(row.Stats.SpeedKt.Mean, spec.Motion.SpeedKnots, 0.1);
    EXPECT_GE(row.Stats.Impacts.N, 100);
    EXPECT_TRUE(row.Stats.Impacts.A1_100G);
    ASSERT_TRUE(row.Stats.Impacts.A1_10G);
    const double relation =
        SeriesImpactA110G(PlaningImpactCase{*row.WaveHeightFt, spec.Motion.SpeedKnots, boat.Length,
                                            beam, spec.Motion.TrimDeg, deadrise, boat.Weight});
    EXPECT_NEAR(*row.Stats.Impacts.A1_10G / relation, 1.0, 0.03) << relation;
    a110[{*row.WaveHeightFt, spec.Motion.SpeedKnots}] = *row.Stats.Impacts.A1_10G;
    const std::string text = TextOf(folder / (spec.Name + ".TXT"));
    EXPECT_NE(text.find("Savitsky and Brown"), std::string::npos) << text;
    EXPECT_NE(text.find("gives an A1/10 of " + Fixed(relation, 3) + " g"), std::string::npos)
        << text;
  }
  const std::set<double> heights{1, 2, 3, 4};
  const std::set<double> speeds{15, 20, 25, 30, 35};
  ASSERT_EQ(a110.size(), heights.size() * speeds.size());
  for (const double h : heights) {
    for (const double v : speeds) {
      SCOPED_TRACE(std::to_string(h) + " ft, " + std::to_string(v) + " kt");
      if (v > 15) {
        EXPECT_GT(a110.at({h, v}), a110.at({h, v - 5}));
      }
      if (h > 1) {
        EXPECT_GT(a110.at({h, v}), a110.at({h - 1, v}));
      }
    }
  }
}

// Values[0..11] of every step of the time history `base` + ".PTS" (the step's first record);
// `h` is left closed with its header.
void ReadFirstRecords(const fs::path& base, TimeHistory& h,
                      std::vector<std::array<float, 12>>& steps) {
  Messages messages;
  ASSERT_EQ(OpenHistory(h, base.string(), messages), OpenResult::Opened);
  steps.reserve(static_cast<std::size_t>(h.Header.LastStep) + 1);
  ReadSteps(
      h, 0, h.Header.LastStep,
      [&](int, double, const float* v) {
        std::array<float, 12> s{};
        std::copy_n(v, 12, s.begin());
        steps.push_back(s);
      },
      messages);
  CloseHistory(h);
}

// What the viewer reads of each step of every run, the series' too: Values[2] is the CG's
// vertical acceleration (the second difference of Values[0]), Values[6] integrates the speed
// Values[7] (trapezoidal rule), the
// speed stays within 5 % of the run's initial speed (an accelerating run: never falls, and
// rises from its initial speed to its top speed), and the surface tilt is on (a slope the
// viewer draws, at most 50) in one run only and off (above 1000) in every step of the others.
TEST_F(DeliveredSet, TimeHistoriesHoldTheMotion) {
  int tiltRuns = 0;
  for (const auto& [folder, spec] : AllRuns(Folder())) {
    SCOPED_TRACE(spec.Name);
    RunParams run{};
    ReadRunFile(folder / (spec.Name + ".VRD"), run);
    TimeHistory h;
    std::vector<std::array<float, 12>> steps;
    ASSERT_NO_FATAL_FAILURE(ReadFirstRecords(folder / spec.Name, h, steps));
    const double v0 = run.ICV * kFtPerSecondPerKnot;
    const double dt = h.Header.EndTime / h.Header.LastStep;
    // Position resolution of the stored floats (a few ulp at the largest position), over dt^2.
    const double xUlp = std::ldexp(1.0, std::ilogb(std::max(1.0, double{steps.back()[6]})) - 23);
    double worstAccel = 0, worstStep = 0, largestChange = 0;
    bool tilted = false;
    const bool accelerates = Accelerates(spec.Motion);
    if (accelerates) {
      EXPECT_NEAR(run.ICV, spec.Motion.StartKnots, 1e-4);
      EXPECT_NEAR(steps.back()[7], spec.Motion.SpeedKnots * kFtPerSecondPerKnot,
                  0.01 * spec.Motion.SpeedKnots * kFtPerSecondPerKnot);
    }
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const auto& v = steps[k];
      if (accelerates) {
        EXPECT_GE(v[7], k > 0 ? steps[k - 1][7] : v0) << "step " << k;
      } else {
        EXPECT_LE(std::abs(v[7] - v0), 0.05 * v0) << "step " << k;
      }
      tilted = tilted || v[8] <= 50.0f;
      if (v[8] <= 1000.0f) {
        EXPECT_LE(v[8], 50.0f) << "step " << k;
      }
      if (k == 0 || k + 1 == steps.size()) {
        continue;
      }
      // z[k+1] - 2 z[k] + z[k-1] is the integral of z'' weighted by the hat function of width
      // 2 dt; for z'' linear between the steps that is dt^2 (a[k-1] + 4 a[k] + a[k+1]) / 6.
      const double d2z = (double{steps[k + 1][0]} - 2.0 * v[0] + steps[k - 1][0]) / (dt * dt);
      const double hat = (double{steps[k - 1][2]} + 4.0 * v[2] + steps[k + 1][2]) / 6;
      worstAccel = std::max(worstAccel, std::abs(d2z - hat));
      largestChange = std::max(largestChange, std::abs(double{steps[k + 1][2]} - v[2]));
      const double dx = double{steps[k + 1][6]} - v[6];
      worstStep = std::max(worstStep, std::abs(dx - dt * (double{v[7]} + steps[k + 1][7]) / 2));
    }
    // The waves enter the heave equation as targets that run linearly from step to step, so
    // the acceleration itself is nearly linear between steps, and the second difference of
    // the heights equals the hat-weighted mean (a[k-1] + 4 a[k] + a[k+1]) / 6 of the stored
    // accelerations. What remains: the corner of the acceleration where the free-fall limit
    // begins inside a step (up to about 0.7 % of g at 0.04 s steps) and the rounding of the
    // stored heights (5e-7 ft over dt^2, 0.01 ft/s^2 at 0.01 s steps). 1 % of g holds both; a
    // stored acceleration of another point, or of the wrong sign, misses by far more. A run of
    // the design series answers the waves up to twice as quickly (natural periods down to
    // 0.5 s, at 0.02 s steps), and where its free fall begins the acceleration turns as much more
    // sharply: there the corner takes up to a quarter of the largest change of the acceleration
    // between two steps, while the acceleration of the next or the previous step would miss by
    // about that whole change.
    const double tolerance =
        spec.FollowsImpactRelation ? std::max(0.01 * 32.18, 0.25 * largestChange) : 0.01 * 32.18;
    EXPECT_LE(worstAccel, tolerance) << largestChange;
    EXPECT_LE(worstStep, 4 * xUlp + 1e-4);
    tiltRuns += tilted ? 1 : 0;
  }
  EXPECT_EQ(tiltRuns, 1);
}

// The calm-water run accelerates from displacement speed onto the plane: the trim peaks near
// the hump (between 0.8 and 1.6 times its speed) at least 2 deg above the planing trim and
// ends within 0.1 deg of the planing trim; the centre of gravity ends at least 0.5 ft higher
// than it started; and on flat water the vertical acceleration stays below 0.1 g.
TEST_F(DeliveredSet, CalmWaterRunClimbsOverTheHumpOntoThePlane) {
  const auto runs = DemoRuns();
  const auto flat = std::find_if(runs.begin(), runs.end(),
                                 [](const DemoRunSpec& r) { return r.Sea == SeaState::Flat; });
  ASSERT_NE(flat, runs.end());
  ASSERT_TRUE(Accelerates(flat->Motion));
  BoatRecord boat{};
  ReadBoatFile(Folder() / flat->BoatFile, boat);
  const double humpSpeed = kHumpFroude * std::sqrt(32.18 * boat.Length);  // ft/s
  TimeHistory h;
  std::vector<std::array<float, 12>> steps;
  ASSERT_NO_FATAL_FAILURE(ReadFirstRecords(Folder() / flat->Name, h, steps));
  ASSERT_GT(steps.size(), 100u);
  const auto peak = std::max_element(steps.begin(), steps.end(),
                                     [](const auto& a, const auto& b) { return a[3] < b[3]; });
  const double peakSpeed = (*peak)[7];
  EXPECT_GE(peakSpeed, 0.8 * humpSpeed);
  EXPECT_LE(peakSpeed, 1.6 * humpSpeed);
  EXPECT_GE((*peak)[3] * kRadToDeg, flat->Motion.TrimDeg + 2);
  EXPECT_NEAR(steps.back()[3] * kRadToDeg, flat->Motion.TrimDeg, 0.1);
  EXPECT_GE(steps.back()[0] - steps.front()[0], 0.5);
  for (const auto& v : steps) {
    EXPECT_LE(std::abs(v[2]), 0.1 * 32.18);
  }
}

}  // namespace
}  // namespace vrd::demo
