// The vibration weightings: their gain against the tabulated one-third-octave factors, the
// phase of the filter on a sine, the weighted RMS of long pure sines, the block weighting against
// the full-length frequency-domain one, and the resampling of unevenly spaced steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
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

// The grid of a series' times: as they are, resampled, refused for a gap that would make it
// longer than MaxGridSamples, none for times that do not rise.
TEST(WeightingTest, UniformGridOfTimes) {
  struct Case {
    std::string name;
    std::vector<double> t;
    bool even;
    bool refused;
    std::size_t samples;
    std::size_t gapAfter;
    double gap;
  };
  const auto ramp = [](std::size_t n, double dt) { return Times(n, dt); };
  std::vector<double> gapAtEnd = ramp(2000, 0.01);
  gapAtEnd.back() = 200000.0;
  std::vector<double> justFits = ramp(2000, 0.01);
  // 4,999 intervals of 0.01 s from the first time to the last: 5,000 = 2 x 2,000 + 1,000 samples.
  justFits.back() = 49.99;
  std::vector<double> oneMore = justFits;
  oneMore.back() = 50.0;
  std::vector<double> still = ramp(50, 0.1);
  still[20] = still[19];
  const std::vector<Case> cases = {
      {"Even", ramp(100, 0.25), true, false, 100, 0, 0.25},
      {"Uneven", {0, 1, 2, 3.5, 4}, false, false, 5, 2, 1.5},
      {"GapThatJustFits", justFits, false, false, 5000, 1998, 49.99 - 19.98},
      {"GapOneSampleTooLong", oneMore, false, true, 0, 1998, 50.0 - 19.98},
      {"GapAtTheEnd", gapAtEnd, false, true, 0, 1998, 200000.0 - 19.98},
      {"TimesStandStill", still, false, false, 0, 0, 0},
      {"OneTime", {3.0}, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const UniformGrid g = UniformGridOf(c.t);
    EXPECT_EQ(g.Even, c.even) << c.name;
    EXPECT_EQ(g.Refused, c.refused) << c.name;
    EXPECT_EQ(g.Samples, c.samples) << c.name;
    EXPECT_EQ(g.LargestGapAfter, c.gapAfter) << c.name;
    EXPECT_NEAR(g.LargestGap, c.gap, 1e-9 * c.gap) << c.name;
    // A refused grid is not allocated: the resample is empty.
    EXPECT_EQ(ResampleUniform(c.t, std::vector<double>(c.t.size(), 1.0)).X.size(), c.samples)
        << c.name;
  }
}

// The sampler hands out the resampled series in pieces of any size, as it is whole.
TEST(WeightingTest, GridSamplerGivesTheResampledSeriesInPieces) {
  std::vector<double> t;
  std::vector<double> x;
  for (int i = 0; i < 500; ++i) {
    t.push_back(0.01 * i + (i % 4 == 1 ? 0.004 : 0.0));
    x.push_back(std::sin(0.1 * i) + 0.01 * i);
  }
  const UniformGrid grid = UniformGridOf(t);
  ASSERT_FALSE(grid.Even);
  const UniformSeries whole = ResampleUniform(t, x);
  ASSERT_EQ(whole.X.size(), grid.Samples);
  GridSampler sampler(t, x, grid, 2.0);
  std::vector<double> pieces;
  std::vector<double> piece(7);
  while (const std::size_t got = sampler.Take(piece)) {
    pieces.insert(pieces.end(), piece.begin(), piece.begin() + std::ptrdiff_t(got));
  }
  ASSERT_EQ(pieces.size(), whole.X.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    EXPECT_DOUBLE_EQ(pieces[k], 2.0 * whole.X[k]) << k;
  }
}

// Test series for the block weighting: x_i at t_i = i dt.
struct BlockCase {
  std::string name;
  std::size_t n;
  double dt;          // s
  std::size_t block;  // new samples a block; 0: the weighting's own choice
  std::function<double(std::size_t i, double t)> x;
};

std::vector<double> SeriesOf(const BlockCase& c) {
  std::vector<double> x(c.n);
  for (std::size_t i = 0; i < c.n; ++i) {
    x[i] = c.x(i, double(i) * c.dt);
  }
  return x;
}

std::function<double(std::size_t, double)> Sine(double f) {
  return [f](std::size_t, double t) { return std::sin(2 * std::numbers::pi * f * t + 0.3); };
}

// Unit normal samples, each drawn from a generator seeded with its index: the same series
// whatever order the samples are asked for in.
std::function<double(std::size_t, double)> WhiteNoise() {
  return [](std::size_t i, double) {
    std::mt19937_64 rng(i);
    return std::normal_distribution<double>()(rng);
  };
}

std::function<double(std::size_t, double)> StepAt(std::size_t at) {
  return [at](std::size_t i, double) { return i >= at ? 1.0 : 0.0; };
}

double Rms(const std::vector<double>& y) {
  double squares = 0;
  for (const double v : y) {
    squares += v * v;
  }
  return std::sqrt(squares / double(y.size()));
}

// A series that the filter spans whole (at most 131,072 samples) is weighted exactly as by the
// full-length transform: every sample within 1e-9 of its RMS, in blocks of any size, shorter than
// the filter's impulse response (Wf's lasts about 80 s, 8,000 samples at 0.01 s) or not, whether
// or not the blocks divide the series.
TEST(WeightingTest, BlockWeightingMatchesTheFullLengthOne) {
  const std::vector<BlockCase> cases = {
      {"Sine0.3HzShorterThanTheResponse", 3000, 0.01, 0, Sine(0.3)},
      {"Sine3HzInBlocksOf777", 20001, 0.01, 777, Sine(3.0)},
      {"Sine11Hz", 20001, 0.01, 0, Sine(11.0)},
      {"Sine40HzNearNyquist", 9999, 0.01, 1000, Sine(40.0)},
      {"Sine6HzAt40Ms", 12345, 0.04, 4096, Sine(6.0)},
      {"WhiteNoise", 50000, 0.01, 0, WhiteNoise()},
      {"WhiteNoiseInBlocksOf1000", 70001, 0.005, 1000, WhiteNoise()},
      {"StepShorterThanTheResponse", 2500, 0.02, 0, StepAt(1200)},
      {"StepInBlocksOf3", 401, 0.01, 3, StepAt(100)},
      {"LongestSpannedWhole", 131072, 0.01, 0, Sine(1.7)},
      {"TwoSamples", 2, 0.01, 0, StepAt(1)},
      {"OneSample", 1, 0.01, 0, StepAt(0)},
  };
  constexpr std::array kBoth{Weighting::Wk, Weighting::Wf};
  for (const BlockCase& c : cases) {
    ASSERT_EQ(WeightingHalfSpan(c.n, c.dt), c.n - 1) << c.name;
    const std::vector<double> x = SeriesOf(c);
    const auto expected = ApplyWeightingsFullLength(x, c.dt, kBoth);
    const auto got = ApplyWeightings(x, c.dt, kBoth, c.block);
    for (std::size_t w = 0; w < kBoth.size(); ++w) {
      ASSERT_EQ(got[w].size(), c.n) << c.name;
      const double scale = std::max(Rms(expected[w]), 1e-300);
      double worst = 0;
      for (std::size_t i = 0; i < c.n; ++i) {
        worst = std::max(worst, std::abs(got[w][i] - expected[w][i]));
      }
      EXPECT_LT(worst, 1e-9 * scale) << c.name << (w == 0 ? " Wk" : " Wf");
    }
  }
}

// The exposure figures from a weighted series: RMS, VDV and the peak of Wk, the mean square of Wf.
struct Figures {
  double RmsWk;
  double Vdv;
  double PeakWk;
  double RmsWf;
};

Figures FiguresOf(const std::vector<std::vector<double>>& y, double dt) {
  double fourth = 0;
  double peak = 0;
  for (const double v : y[0]) {
    fourth += v * v * v * v;
    peak = std::max(peak, std::abs(v));
  }
  return {Rms(y[0]), std::pow(fourth * dt, 0.25), peak, Rms(y[1])};
}

// A longer series is weighted with the filter cut at 131,071 taps a side, its outer half
// tapered. What the cut leaves out is the tail of Wk's filter that the jump of its phase at the
// Nyquist frequency leaves (at 50 Hz W = -0.13 - 0.21 i, and the real transform's Nyquist bin is
// real), which falls only as 1/j: it reaches the figures through the power of the series up
// there. A series with little of it (sines, impacts) keeps every figure within 1e-7; a step
// within 1e-6; white noise, all of whose power is spread to the Nyquist frequency, keeps its RMS
// and VDV within about 1e-6 and its highest sample within a few parts in 1e5.
TEST(WeightingTest, LongSeriesKeepTheirExposureFiguresWithTheFilterCut) {
  struct Case {
    BlockCase series;
    double tolerance;      // relative, RMS and VDV of Wk
    double peakTolerance;  // relative, the highest |a_w|
  };
  const std::size_t n = 400000;  // 4,000 s at 0.01 s
  const auto impacts = [](std::size_t, double t) {
    const double s = std::sin(13 * t);
    return s > 0.9 ? 20 * (s - 0.9) * (1 + 0.5 * std::sin(t)) : -0.3;
  };
  const std::vector<Case> cases = {
      {{"Sine3Hz", n, 0.01, 0, Sine(3.0)}, 1e-7, 1e-7},
      {{"Sines0.4And11Hz", n + 17, 0.01, 0,
        [](std::size_t, double t) {
          return std::sin(2 * std::numbers::pi * 0.4 * t) +
                 0.3 * std::sin(2 * std::numbers::pi * 11 * t);
        }},
       1e-7,
       1e-7},
      {{"Impacts", n, 0.01, 0, impacts}, 1e-7, 1e-7},
      {{"Step", n, 0.01, 0, StepAt(n / 2)}, 1e-7, 1e-6},
      {{"WhiteNoise", n, 0.01, 0, WhiteNoise()}, 2e-6, 3e-4},
  };
  constexpr std::array kBoth{Weighting::Wk, Weighting::Wf};
  for (const Case& c : cases) {
    const BlockCase& s = c.series;
    ASSERT_LT(WeightingHalfSpan(s.n, s.dt), s.n - 1) << s.name;
    const std::vector<double> x = SeriesOf(s);
    const Figures expected = FiguresOf(ApplyWeightingsFullLength(x, s.dt, kBoth), s.dt);
    const Figures got = FiguresOf(ApplyWeightings(x, s.dt, kBoth), s.dt);
    EXPECT_NEAR(got.RmsWk / expected.RmsWk, 1.0, c.tolerance) << s.name;
    EXPECT_NEAR(got.Vdv / expected.Vdv, 1.0, c.tolerance) << s.name;
    EXPECT_NEAR(got.PeakWk / expected.PeakWk, 1.0, c.peakTolerance) << s.name;
    // Wf has no gain to speak of at the Nyquist frequency (1e-8 at 50 Hz): its filter decays
    // whole within the taps kept.
    EXPECT_NEAR(got.RmsWf / expected.RmsWf, 1.0, 1e-9) << s.name;
  }
}

// The filter spans every lag of a series up to 131,072 samples, and is cut beyond: at 131,071
// taps a side, or twice the time in which Wf's slowest pole (0.08 Hz, sigma = 0.355/s) decays to
// 1e-12 (78 s) when that is longer, as it is for steps of 1 ms.
TEST(WeightingTest, FilterSpan) {
  EXPECT_EQ(WeightingHalfSpan(0, 0.01), 0u);
  EXPECT_EQ(WeightingHalfSpan(1, 0.01), 0u);
  EXPECT_EQ(WeightingHalfSpan(131072, 0.01), 131071u);
  EXPECT_EQ(WeightingHalfSpan(131073, 0.01), 131071u);
  EXPECT_EQ(WeightingHalfSpan(10000000, 0.01), 131071u);
  const double reach = std::log(1e12) / (2 * std::numbers::pi * 0.08 / std::numbers::sqrt2);
  EXPECT_NEAR(double(WeightingHalfSpan(10000000, 0.001)), 2 * reach / 0.001, 1.0);
  EXPECT_EQ(WeightingHalfSpan(10000000, 1e-6), (std::size_t{1} << 20) - 1);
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
