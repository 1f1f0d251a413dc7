// The vibration weightings: their gain against the tabulated one-third-octave factors, the
// phase of the frequency-domain filter on a sine, the weighted RMS of long pure sines, and the
// resampling of unevenly spaced steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/stats.h"
#include "analysis/weighting.h"
#include "sea/sea.h"

namespace vrd {
namespace {

struct GainCase {
  Weighting w;
  double f;       // Hz, nominal one-third-octave frequency
  double factor;  // tabulated factor x 1000
  double unit;    // a unit of the table's last printed digit (x 1000)
};

std::string Name(const GainCase& c) {
  return std::string(c.w == Weighting::Wk ? "Wk" : "Wf") + " at " + std::to_string(c.f) + " Hz";
}

// The tables print three significant figures (two below 1 for Wf's highest bands), computed at
// the nominal band frequencies; a gain agrees within a unit of the last printed digit, the
// table's own rounding (1.25 Hz is 484.5 for Wk, 16 Hz 768.7).
const std::vector<GainCase> kGainTable = {
    {Weighting::Wk, 0.5, 418, 1.0},     {Weighting::Wk, 0.63, 459, 1.0},
    {Weighting::Wk, 0.8, 477, 1.0},     {Weighting::Wk, 1.0, 482, 1.0},
    {Weighting::Wk, 1.25, 484, 1.0},    {Weighting::Wk, 1.6, 494, 1.0},
    {Weighting::Wk, 2.0, 531, 1.0},     {Weighting::Wk, 2.5, 631, 1.0},
    {Weighting::Wk, 3.15, 804, 1.0},    {Weighting::Wk, 4.0, 967, 1.0},
    {Weighting::Wk, 5.0, 1039, 1.0},    {Weighting::Wk, 6.3, 1054, 1.0},
    {Weighting::Wk, 8.0, 1036, 1.0},    {Weighting::Wk, 10.0, 988, 1.0},
    {Weighting::Wk, 12.5, 902, 1.0},    {Weighting::Wk, 16.0, 768, 1.0},
    {Weighting::Wk, 20.0, 636, 1.0},    {Weighting::Wk, 25.0, 513, 1.0},
    {Weighting::Wk, 31.5, 405, 1.0},    {Weighting::Wk, 40.0, 314, 1.0},
    {Weighting::Wk, 50.0, 246, 1.0},    {Weighting::Wk, 63.0, 186, 1.0},
    {Weighting::Wk, 80.0, 132, 1.0},    {Weighting::Wf, 0.02, 24.2, 0.1},
    {Weighting::Wf, 0.025, 37.7, 0.1},  {Weighting::Wf, 0.0315, 59.7, 0.1},
    {Weighting::Wf, 0.04, 97.1, 0.1},   {Weighting::Wf, 0.05, 157, 1.0},
    {Weighting::Wf, 0.063, 267, 1.0},   {Weighting::Wf, 0.08, 461, 1.0},
    {Weighting::Wf, 0.1, 695, 1.0},     {Weighting::Wf, 0.125, 895, 1.0},
    {Weighting::Wf, 0.16, 1006, 1.0},   {Weighting::Wf, 0.2, 992, 1.0},
    {Weighting::Wf, 0.25, 854, 1.0},    {Weighting::Wf, 0.315, 619, 1.0},
    {Weighting::Wf, 0.4, 384, 1.0},     {Weighting::Wf, 0.5, 224, 1.0},
    {Weighting::Wf, 0.63, 116, 1.0},    {Weighting::Wf, 0.8, 53.0, 0.1},
    {Weighting::Wf, 1.0, 23.5, 0.1},    {Weighting::Wf, 1.25, 9.98, 0.01},
    {Weighting::Wf, 1.6, 3.77, 0.01},   {Weighting::Wf, 2.0, 1.55, 0.01},
    {Weighting::Wf, 2.5, 0.64, 0.01},   {Weighting::Wf, 3.15, 0.25, 0.01},
    {Weighting::Wf, 4.0, 0.097, 0.001},
};

TEST(WeightingTest, GainMatchesTheTabulatedFactors) {
  for (const GainCase& c : kGainTable) {
    const double gain = std::abs(WeightingGain(c.w, c.f)) * 1000.0;
    EXPECT_NEAR(gain, c.factor, c.unit * 1.0001) << Name(c);
  }
}

TEST(WeightingTest, BandLimitsRemoveSteadyAcceleration) {
  EXPECT_EQ(std::abs(WeightingGain(Weighting::Wk, 0.0)), 0.0);
  EXPECT_EQ(std::abs(WeightingGain(Weighting::Wf, 0.0)), 0.0);
}

// x(t) = sin(2 pi f t) weighted gives |W| sin(2 pi f t + arg W) away from the ends, where the
// zero padding starts and ends the signal.
TEST(WeightingTest, FilterKeepsGainAndPhaseOfASine) {
  for (const double f : {1.0, 4.0, 8.0}) {
    const double dt = 0.005;
    std::vector<double> x(40000);
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = std::sin(2 * std::numbers::pi * f * dt * double(i));
    }
    const std::array ws{Weighting::Wk};
    const auto y = ApplyWeightings(x, dt, ws)[0];
    const std::complex<double> w = WeightingGain(Weighting::Wk, f);
    double worst = 0;
    for (std::size_t i = 10000; i < 30000; ++i) {
      const double expected =
          std::abs(w) * std::sin(2 * std::numbers::pi * f * dt * double(i) + std::arg(w));
      worst = std::max(worst, std::abs(y[i] - expected));
    }
    EXPECT_LT(worst, 1e-3) << f << " Hz";
  }
}

std::vector<double> Times(std::size_t n, double dt) {
  std::vector<double> t(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = dt * double(i);
  }
  return t;
}

// A sine of amplitude A g in the acceleration: its weighted RMS is A g 0.3048 / sqrt(2) times
// the tabulated factor at its frequency.
TEST(WeightingTest, WeightedRmsOfLongPureSines) {
  struct Case {
    double f;
    double factor;
  };
  for (const Case c : {Case{1.0, 0.482}, Case{4.0, 0.967}, Case{8.0, 1.036}}) {
    RunSeries s;
    const double dt = 0.004;
    s.T = Times(150000, dt);       // 600 s
    const double amplitude = 0.8;  // g
    for (const double t : s.T) {
      s.AccelG.push_back(amplitude * std::sin(2 * std::numbers::pi * c.f * t));
    }
    s.SpeedKt = s.HeaveFt = s.PitchDeg = std::vector<double>(s.T.size(), 0.0);
    const RunStats r = ComputeRunStats(s);
    ASSERT_TRUE(r.Exposure.RmsWk) << c.f;
    const double expected = amplitude * kGravity * 0.3048 / std::sqrt(2.0) * c.factor;
    EXPECT_NEAR(*r.Exposure.RmsWk / expected, 1.0, 0.003) << c.f << " Hz";
    // VDV^4 = (3/8) (A |W|)^4 T for a steady sine.
    const double aw = amplitude * kGravity * 0.3048 * std::abs(WeightingGain(Weighting::Wk, c.f));
    const double duration = s.T.back();
    const double vdv = aw * std::pow(3.0 / 8.0 * duration, 0.25);
    EXPECT_NEAR(*r.Exposure.Vdv / vdv, 1.0, 0.003) << c.f << " Hz";
    // VDV^4 in proportion to time: the action value after duration (9.1 / VDV)^4.
    const double r4 = std::pow(9.1 / *r.Exposure.Vdv, 4.0);
    EXPECT_NEAR(*r.Exposure.MinutesToAction, duration * r4 / 60.0, 1e-9 * duration * r4);
    EXPECT_NEAR(*r.Exposure.MinutesToLimit / *r.Exposure.MinutesToAction, std::pow(21.0 / 9.1, 4.0),
                1e-9);
  }
}

// A sine whose amplitude rises and falls as sin^2 over R seconds at either end (so that the
// weighting's start-up does not overshoot): its peak is A |W|, its mean square
// (A |W|)^2 / 2 x (T - 5 R / 4) / T, as the fourth power of sin integrates to 3/8 of a ramp.
TEST(WeightingTest, CrestFactorOfARampedSine) {
  RunSeries s;
  const double dt = 0.004;
  s.T = Times(150001, dt);  // T = 600 s
  const double ramp = 20.0;
  const double duration = s.T.back();
  for (const double t : s.T) {
    const double edge = std::min(t, duration - t);
    const double envelope =
        edge < ramp ? std::pow(std::sin(std::numbers::pi / 2 * edge / ramp), 2.0) : 1.0;
    s.AccelG.push_back(0.5 * envelope * std::sin(2 * std::numbers::pi * 4.0 * t));
  }
  s.SpeedKt = s.HeaveFt = s.PitchDeg = std::vector<double>(s.T.size(), 0.0);
  const RunStats r = ComputeRunStats(s);
  ASSERT_TRUE(r.Exposure.CrestFactor);
  const double expected = std::sqrt(2.0 / ((duration - 1.25 * ramp) / duration));
  EXPECT_NEAR(*r.Exposure.CrestFactor / expected, 1.0, 0.003);
}

// MSDV = (integral of a_f^2)^(1/2): a sine of amplitude A at 0.16 Hz for T seconds gives
// A |Wf| sqrt(T / 2).
TEST(WeightingTest, MotionSicknessDoseOfASlowSine) {
  RunSeries s;
  const double dt = 0.05;
  s.T = Times(48001, dt);  // 2400 s
  const double amplitude = 0.3;
  for (const double t : s.T) {
    s.AccelG.push_back(amplitude * std::sin(2 * std::numbers::pi * 0.16 * t));
  }
  s.SpeedKt = s.HeaveFt = s.PitchDeg = std::vector<double>(s.T.size(), 0.0);
  const RunStats r = ComputeRunStats(s);
  ASSERT_TRUE(r.Exposure.Msdv);
  const double af = amplitude * kGravity * 0.3048 * 1.006;
  EXPECT_NEAR(*r.Exposure.Msdv / (af * std::sqrt(s.T.back() / 2.0)), 1.0, 0.005);
}

TEST(WeightingTest, MedianInterval) {
  EXPECT_EQ(MedianInterval(std::vector<double>{}), 0.0);
  EXPECT_EQ(MedianInterval(std::vector<double>{3.0}), 0.0);
  EXPECT_EQ(MedianInterval(std::vector<double>{0, 1, 3, 3.5}), 1.0);     // 1, 2, 0.5
  EXPECT_EQ(MedianInterval(std::vector<double>{0, 1, 2, 3.5, 4}), 1.0);  // 1, 1, 1.5, 0.5
  EXPECT_EQ(MedianInterval(std::vector<double>{0, 1, 3, 6, 10}), 2.5);   // 1, 2, 3, 4
}

TEST(WeightingTest, StepsWithinOnePercentAreKept) {
  const std::vector<double> t{0, 1, 2.005, 3.0, 4.0};  // 1, 1.005, 0.995, 1
  const std::vector<double> x{5, 6, 7, 8, 9};
  const UniformSeries u = ResampleUniform(t, x);
  EXPECT_EQ(u.Dt, 1.0);
  EXPECT_EQ(u.X, x);
}

// x = 10 t at uneven times: resampled at the median interval 1 s from t = 0 by linear
// interpolation, 0, 10, 20, 30, 40.
TEST(WeightingTest, UnevenStepsAreResampledAtTheMedianInterval) {
  const std::vector<double> t{0, 1, 2, 3.5, 4};
  const std::vector<double> x{0, 10, 20, 35, 40};
  const UniformSeries u = ResampleUniform(t, x);
  EXPECT_EQ(u.Dt, 1.0);
  ASSERT_EQ(u.X.size(), 5u);
  for (std::size_t k = 0; k < u.X.size(); ++k) {
    EXPECT_NEAR(u.X[k], 10.0 * double(k), 1e-12) << k;
  }
  EXPECT_TRUE(
      ResampleUniform(std::vector<double>{1.0, 1.0, 1.0}, std::vector<double>{1.0, 2.0, 3.0})
          .X.empty());
}

// The same sine stored at jittered steps weighs as it does at even ones.
TEST(WeightingTest, UnevenRunGivesTheSameExposure) {
  RunSeries even;
  RunSeries uneven;
  const double dt = 0.01;
  for (std::size_t i = 0; i < 30000; ++i) {
    const double te = dt * double(i);
    const double tu = te + (i % 3 == 1 ? 0.3 * dt : 0.0);  // every third interval 30 % long
    even.T.push_back(te);
    even.AccelG.push_back(0.5 * std::sin(2 * std::numbers::pi * 2.0 * te));
    uneven.T.push_back(tu);
    uneven.AccelG.push_back(0.5 * std::sin(2 * std::numbers::pi * 2.0 * tu));
  }
  for (RunSeries* s : {&even, &uneven}) {
    s->SpeedKt = s->HeaveFt = s->PitchDeg = std::vector<double>(s->T.size(), 0.0);
  }
  const RunStats a = ComputeRunStats(even);
  const RunStats b = ComputeRunStats(uneven);
  ASSERT_TRUE(a.Exposure.RmsWk && b.Exposure.RmsWk);
  EXPECT_NEAR(*b.Exposure.RmsWk / *a.Exposure.RmsWk, 1.0, 0.003);
  EXPECT_NEAR(*b.Exposure.Vdv / *a.Exposure.Vdv, 1.0, 0.003);
}

}  // namespace
}  // namespace vrd
