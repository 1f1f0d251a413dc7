// The motion model: heave and pitch answer the sea under the hull like a damped oscillator of
// natural period 1 s and damping ratio 0.3, and on calm water the boat rests at its trim and
// transom immersion with the surface tilt along its bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "demo/motion.h"
#include "hull/hull.h"
#include "support/fixtures.h"

namespace vrd::demo {
namespace {

constexpr double kPi = std::numbers::pi;

// The sample boat (Length 40, LCG 24, KeelDepth 6, VCG 3), prepared with its stations, on a
// sea that each test sets directly.
struct SampleScene {
  RunParams run = test::SampleRun();
  BoatRecord boat = test::SampleBoat();
  SplineTables tables{};
  HullModel hull{};
  StationTable stations{};
  SeaModel sea{};
  Messages messages;

  SampleScene() {
    PrepareHull(boat, tables, SplineSource{}, messages);
    DeriveRunConstants(boat, run, hull);
    FillStationTable(boat, tables, stations, messages);
  }

  // A sinusoidal sea eta = a sin(omega t + k X'), its constants set here rather than from a
  // height and steepness, so that the elevation under the hull can be made as uniform (k
  // small) and as fast as a test needs.
  void Sinusoid(double a, double omega, double k) {
    sea = SeaModel{};
    sea.State = SeaState::Sinusoid;
    sea.WaveAmp = a;
    sea.WaveOmega = omega;
    sea.WaveNum = k;
  }

  std::vector<std::vector<float>> Simulate(const MotionSettings& settings, double dt, int last) {
    std::vector<std::vector<float>> steps;
    const MotionInputs in{&boat, &hull, &stations, &sea};
    SimulateMotion(
        in, settings, dt, last, [&](int, double, const float* v) { steps.emplace_back(v, v + 12); },
        messages);
    return steps;
  }
};

// Half the range of value `index` over the steps from `first` on.
double Amplitude(const std::vector<std::vector<float>>& steps, std::size_t first, int index) {
  double lo = 1e300, hi = -1e300;
  for (std::size_t i = first; i < steps.size(); ++i) {
    lo = std::min<double>(lo, steps[i][static_cast<std::size_t>(index)]);
    hi = std::max<double>(hi, steps[i][static_cast<std::size_t>(index)]);
  }
  return (hi - lo) / 2;
}

// Steady-state amplification of a damped oscillator driven at r times its natural frequency:
//   |H(r)| = 1 / sqrt((1 - r^2)^2 + (2 zeta r)^2),  zeta = 0.3:
// 1.23797 at r = 0.5, 1 / (2 zeta) = 1.66667 at resonance, 0.30949 at r = 2.
struct ResponseCase {
  const char* name;
  double ratio;          // encounter frequency / natural frequency
  double amplification;  // expected heave amplitude / wave amplitude
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
  *os << c.name;
}

class HeaveResponse : public ::testing::TestWithParam<ResponseCase> {};

// The water under the hull rises and falls as one (a wave 6 million feet long), so the heave
// target follows the wave's amplitude exactly and the heave shows the oscillator's own
// amplification. The boat lies still (speed 0) so that it meets the wave at its own frequency.
// 0.1 ft of wave keeps the accelerations below g, where the free-fall limit does not act.
TEST_P(HeaveResponse, AmplifiesLikeADampedOscillator) {
  const ResponseCase& c = GetParam();
  SampleScene scene;
  scene.Sinusoid(0.1, c.ratio * 2 * kPi, 1e-6);
  MotionSettings settings;
  settings.SpeedKnots = 0;
  const double dt = 0.005;
  const auto steps = scene.Simulate(settings, dt, 8000);  // 40 s; the start dies out in 15
  EXPECT_NEAR(Amplitude(steps, 5000, 0) / 0.1, c.amplification, 0.005 * c.amplification);
  EXPECT_TRUE(scene.messages.CountThisCommand() == 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, HeaveResponse,
                         ::testing::Values(ResponseCase{"Below", 0.5, 1.23797},
                                           ResponseCase{"Resonance", 1.0, 1.66667},
                                           ResponseCase{"Above", 2.0, 0.30949}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wave 1257 ft long (k = 0.005 1/ft) tilts the water under the 40 ft hull as a plane of slope
// a k cos(...); the boat pitches to follow it, theta_t = trim - atan(slope), and at resonance
// the pitch swings 1 / (2 zeta) times as far: 1.66667 * atan(0.1 * 0.005) = 8.3333e-4 rad.
TEST(PitchResponse, AmplifiesTheWaveSlopeAtResonance) {
  SampleScene scene;
  scene.Sinusoid(0.1, 2 * kPi, 0.005);
  MotionSettings settings;
  settings.SpeedKnots = 0;
  const auto steps = scene.Simulate(settings, 0.005, 8000);
  EXPECT_NEAR(Amplitude(steps, 5000, 3), 8.3333e-4, 0.01 * 8.3333e-4);
}

// Calm water, trim 4 deg, transom keel 1 ft under water, 30 kt. The transom keel (X = 40 ft,
// 6 ft below the reference line) lies at z + (LCG - L) sin 4 + (CGDepth - 6) cos 4, so
//   z = -1 + 16 sin 4 + 3 cos 4 = -1 + 1.116104 + 2.992692 = 3.108796 ft.
// The keel, straight aft of 20 ft at a bow-point height A = z + 24 sin 4 + 3 cos 4 = 7.775644,
// is at height 1.790259 - 0.0697565 X and enters the water at X = 25.66: the spray root is the
// first drawn station behind it, X = 26 ft, at the offset 26 cos 4 = 25.93666 ft; the tilt
// ends at the transom, 40 cos 4 = 39.90256 ft, with the bottom's slope tan 4 = 0.0699268.
TEST(CalmWater, RestsAtTrimAndImmersionWithTheTiltAlongTheBottom) {
  SampleScene scene;
  scene.sea.State = SeaState::Flat;
  MotionSettings settings;
  settings.SpeedKnots = 30;  // 50.6 ft/s
  settings.TrimDeg = 4;
  settings.TransomImmersion = 1;
  settings.SurfaceTilt = true;
  const auto steps = scene.Simulate(settings, 0.02, 500);
  for (std::size_t i : {std::size_t{0}, std::size_t{250}, std::size_t{500}}) {
    SCOPED_TRACE(i);
    const auto& v = steps[i];
    EXPECT_NEAR(v[0], 3.108796, 1e-5);
    EXPECT_NEAR(v[2], 0.0, 1e-4);
    EXPECT_NEAR(v[3], 4 * kPi / 180, 1e-7);
    EXPECT_NEAR(v[6], 50.6 * 0.02 * static_cast<double>(i), 1e-3);
    EXPECT_NEAR(v[7], 50.6, 1e-4);
    EXPECT_NEAR(v[8], 0.0699268, 1e-6);
    EXPECT_NEAR(v[9], 25.93666, 1e-4);
    EXPECT_NEAR(v[10], 39.90256, 1e-4);
  }
}

// Without the tilt, Values[8] says so with a slope the viewer ignores in still frames and in
// playback alike.
TEST(CalmWater, TiltOffByDefault) {
  SampleScene scene;
  scene.sea.State = SeaState::Flat;
  const auto steps = scene.Simulate(MotionSettings{}, 0.02, 10);
  for (const auto& v : steps) {
    EXPECT_GT(v[8], 1000.0f);
  }
}

// The calm-water curves of an accelerating run pass through their defining points: the trim is
// the resting trim at rest, the hump trim at the hump and the planing trim once the boat
// planes; the transom immersion falls from its resting value to the planing one.
TEST(Acceleration, CalmCurvesPassThroughTheirPoints) {
  MotionSettings m;
  m.TrimDeg = 4.5;
  m.TransomImmersion = 0.7;
  m.StartKnots = 5;
  m.SpeedKnots = 36;
  m.RestTrimDeg = 0.5;
  m.HumpTrimDeg = 7;
  m.RestImmersion = 1.4;
  EXPECT_NEAR(CalmTrimDeg(m, 0), 0.5, 1e-12);
  EXPECT_NEAR(CalmTrimDeg(m, kHumpFroude), 7, 1e-12);
  EXPECT_NEAR(CalmTrimDeg(m, 5 * kHumpFroude), 4.5, 1e-6);
  EXPECT_NEAR(CalmImmersion(m, 0), 1.4, 1e-12);
  EXPECT_NEAR(CalmImmersion(m, 8 * kHumpFroude), 0.7, 1e-6);
  // Rising up to just past the hump, falling beyond it.
  EXPECT_GT(CalmTrimDeg(m, 1.1 * kHumpFroude), CalmTrimDeg(m, 0.5 * kHumpFroude));
  EXPECT_GT(CalmTrimDeg(m, 1.5 * kHumpFroude), CalmTrimDeg(m, 2.5 * kHumpFroude));
  EXPECT_TRUE(Accelerates(m));
  m.StartKnots = 40;
  EXPECT_FALSE(Accelerates(m));
}

// Accelerating on calm water from 5 kt, the sample boat's speed rises step by step and settles
// at its top speed, where the thrust equals the resistance; the pitch follows the calm trim.
TEST(Acceleration, SettlesAtTopSpeedAndPlaningTrim) {
  SampleScene scene;
  scene.sea.State = SeaState::Flat;
  MotionSettings settings;
  settings.SpeedKnots = 30;
  settings.StartKnots = 5;
  settings.TrimDeg = 4;
  const auto steps = scene.Simulate(settings, 0.02, 3000);  // 60 s
  const double v0 = 5 * 6072.0 / 3600, vTop = 30 * 6072.0 / 3600;
  EXPECT_NEAR(steps.front()[7], v0, 1e-4);
  for (std::size_t k = 1; k < steps.size(); ++k) {
    ASSERT_GE(steps[k][7], steps[k - 1][7]) << k;
  }
  EXPECT_NEAR(steps.back()[7], vTop, 1e-3 * vTop);
  EXPECT_NEAR(steps.back()[3], 4 * kPi / 180, 1e-4);
}

}  // namespace
}  // namespace vrd::demo
