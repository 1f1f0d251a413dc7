// The spectra of a loaded run over a time range: a run in a sinusoidal sea peaks at the frequency
// of encounter and its motions answer the wave by the factors they were written with, uneven
// steps are resampled on the statistics' grid, and ranges without a usable grid or with too few
// samples give no spectrum, with one message naming the file or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/fftw_plans.h"
#include "analysis/figures.h"
#include "analysis/run_spectra.h"
#include "analysis/weighting.h"
#include "core/errors.h"
#include "sea/sea.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

constexpr double kSpeed = 20;  // ft/s
// What the motions of the runs below are, per foot of wave at the boat.
constexpr double kHeavePerFt = 0.8;   // ft/ft
constexpr double kPitchPerFt = 0.02;  // rad/ft
constexpr double kAccelPerFt = 0.1;   // g/ft
constexpr double kInf = std::numeric_limits<double>::infinity();

// The sea of a run, as the load sets it up.
SeaModel SeaOf(const RunParams& run) {
  SeaModel sea;
  Messages messages;
  SetUpSea(run, sea, messages);
  return sea;
}

// Steps at `times` of a boat at 20 ft/s in `sea` whose heave, pitch and acceleration are the
// wave at the boat times kHeavePerFt, kPitchPerFt and kAccelPerFt.
std::vector<test::Step> StepsInSea(const SeaModel& sea, const std::vector<double>& times) {
  std::vector<test::Step> steps;
  Messages messages;
  const Tilt off{0.0, kTiltOff, kTiltOff + 1.0};
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double t = times[i];
    const double xb = kSpeed * t;
    const double eta = SeaElevation(sea, t, xb, 0.0, off, messages);
    std::vector<float> v(12, 0.0f);
    v[0] = static_cast<float>(kHeavePerFt * eta);
    v[2] = static_cast<float>(kAccelPerFt * kGravity * eta);
    v[3] = static_cast<float>(kPitchPerFt * eta);
    v[6] = static_cast<float>(xb);
    v[7] = static_cast<float>(kSpeed);
    v[8] = 2000.0f;
    steps.push_back(test::Step{static_cast<std::int32_t>(i), t, v});
  }
  return steps;
}

// n times dt apart from 0.
std::vector<double> EvenTimes(int n, double dt = 0.01) {
  std::vector<double> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    t[static_cast<std::size_t>(i)] = i * dt;
  }
  return t;
}

// A run written into its own folder and loaded, with the messages of the spectra kept apart from
// the load's.
struct SpectraRun {
  test::TempDir dir;
  LoadedRun run;
  std::vector<std::string> log;
  Messages messages;

  SpectraRun(const RunParams& params, const std::vector<double>& times) {
    Messages load;
    run = LoadRun(test::WriteRunFiles(dir.Path(), "S1", params, test::SampleBoat(),
                                      StepsInSea(SeaOf(params), times)),
                  load);
    messages.AttachLog(&log);
  }
  RangeSpectra Spectra(double t0 = -kInf, double t1 = kInf) {
    return RunSpectraOf(run, t0, t1, messages);
  }
};

// The frequency of encounter of the sinusoidal sea met at kSpeed in head seas: the phase
// w t + k X' with X' = x_b = V t turns at w_e = w + k V.
double EncounterHz(const SeaModel& sea) {
  return (sea.WaveOmega + sea.WaveNum * kSpeed) / (2 * std::numbers::pi);
}

// The index of the largest density (k >= 1).
std::size_t PeakBin(const std::vector<double>& P) {
  std::size_t peak = 1;
  for (std::size_t k = 1; k < P.size(); ++k) {
    peak = P[k] > P[peak] ? k : peak;
  }
  return peak;
}

// What a motion written as `factor` times the wave shows at the wave's peak: that factor as
// its magnitude, in phase, and all of it explained by the wave.
void ExpectAnswersAt(const ResponseOperator& r, std::size_t k, double factor, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(r.Magnitude[k] && r.PhaseDeg[k] && r.Coherence[k]);
  EXPECT_NEAR(*r.Magnitude[k], factor, 0.01 * factor);
  EXPECT_NEAR(*r.PhaseDeg[k], 0.0, 1.0);
  EXPECT_GE(*r.Coherence[k], 0.99);
}

// Both the evenly stored steps and steps stored at intervals alternating between 0.008 and
// 0.012 s (resampled at their median, 0.01 s) peak at the frequency of encounter.
TEST(RangeSpectra, ASinusoidalSeaPeaksAtTheFrequencyOfEncounter) {
  std::vector<double> uneven(4097);
  for (std::size_t i = 1; i < uneven.size(); ++i) {
    uneven[i] = uneven[i - 1] + (i % 2 == 1 ? 0.008 : 0.012);
  }
  struct Case {
    const char* name;
    std::vector<double> times;
    bool resampled;
    std::int64_t samples;
  };
  for (const Case& c :
       {Case{"even", EvenTimes(4096), false, 4096}, Case{"uneven", uneven, true, 4097}}) {
    SCOPED_TRACE(c.name);
    SpectraRun r(test::SampleRunInWaves(2), c.times);
    const RangeSpectra range = r.Spectra();
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(range.Steps, static_cast<std::int64_t>(c.times.size()));
    EXPECT_EQ(range.Resampled, c.resampled);
    EXPECT_EQ(range.Samples, c.samples);
    // The statistics' own grid of the same steps.
    EXPECT_EQ(range.Samples, static_cast<std::int64_t>(UniformGridOf(c.times).Samples));
    ASSERT_TRUE(range.Spectra);
    const RunSpectra& s = *range.Spectra;
    EXPECT_NEAR(s.FsHz, 100.0, 1e-9);
    EXPECT_EQ(s.Segment, 1024);

    // 2 ft high: amplitude 1 ft, variance 1/2 ft^2; the peak in the bin of the encounter.
    const double fe = EncounterHz(r.run.Scene.Sea);
    const std::size_t peak = PeakBin(s.Wave.Psd);
    EXPECT_NEAR(s.FrequencyHz[peak], fe, s.DfHz / 2);
    ASSERT_TRUE(s.Wave.Moments.TpS);
    EXPECT_DOUBLE_EQ(*s.Wave.Moments.TpS, 1.0 / s.FrequencyHz[peak]);
    EXPECT_NEAR(s.Wave.Moments.M0, 0.5, 0.01);
    EXPECT_EQ(PeakBin(s.Heave.Psd), peak);

    ASSERT_TRUE(s.Response);
    ExpectAnswersAt(s.Response->Heave, peak, kHeavePerFt, "heave");
    ExpectAnswersAt(s.Response->Pitch, peak, kPitchPerFt * 180 / std::numbers::pi, "pitch");
    ExpectAnswersAt(s.Response->Accel, peak, kAccelPerFt, "acceleration");
  }
}

// The moments of the wave's density in the estimate of `x` (the series on an even grid of
// interval dt).
SpectralMoments WaveMomentsOf(double dt, const std::vector<double>& x) {
  const auto s = ComputeRunSpectra(SpectraInput{dt, x, x, x, x});
  EXPECT_TRUE(s);
  return s ? s->Wave.Moments : SpectralMoments{};
}

// On uneven steps the wave at the boat is the sea at each step's own time and course position
// (the position as stored, a single), brought to the grid by the same interpolation as the
// motions: its moments are those of SeaElevation taken at the steps and resampled. The steps,
// 0.04 to 0.12 s apart in a random sea, are uneven enough that the sea taken at the grid's times
// instead has moments percents away, which this catches.
TEST(RangeSpectra, TheWaveOnUnevenStepsIsTheSeaAtTheSteps) {
  std::vector<double> times(3000);
  std::uint32_t draw = 12345;  // a fixed linear congruential sequence
  for (std::size_t i = 1; i < times.size(); ++i) {
    draw = draw * 1664525u + 1013904223u;
    times[i] = times[i - 1] + 0.04 + 0.08 * double(draw >> 8) / double(1 << 24);
  }
  SpectraRun r(test::SampleRunInWaves(static_cast<std::int16_t>(SeaState::Random)), times);
  const RangeSpectra range = r.Spectra();
  ASSERT_TRUE(range.Resampled);
  ASSERT_TRUE(range.Spectra);
  EXPECT_TRUE(r.log.empty());

  const SeaModel& sea = r.run.Scene.Sea;
  const Tilt off{0.0, kTiltOff, kTiltOff + 1.0};
  Messages messages;
  std::vector<double> atSteps;
  std::vector<double> xb;
  for (const double t : times) {
    xb.push_back(static_cast<float>(kSpeed * t));  // Values[6] as the history holds it
    atSteps.push_back(SeaElevation(sea, t, xb.back(), 0.0, off, messages));
  }
  const UniformSeries wave = ResampleUniform(times, atSteps);
  const SpectralMoments want = WaveMomentsOf(wave.Dt, wave.X);
  const SpectralMoments& got = range.Spectra->Wave.Moments;
  // Both sides resample and estimate with the same code from the same steps; the program's sea
  // differs from SeaElevation only by the rounding of its own sine (WaveAtBoat: about 1e-15 ft in
  // a sea of feet), which moves a moment by a few 1e-16 of itself (3e-16 here). 1e-12 leaves
  // room for another processor's vector width and none for a bias: the sea taken at the grid's
  // times (below) is 10 % off in m0.
  const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); };
  EXPECT_PRED2(near, got.M0, want.M0);
  EXPECT_PRED2(near, got.M1, want.M1);
  EXPECT_PRED2(near, got.M2, want.M2);
  EXPECT_PRED2(near, got.M4, want.M4);

  // The sea at the grid's times and resampled positions: what the motions did not answer.
  const UniformSeries xbGrid = ResampleUniform(times, xb);
  std::vector<double> atGrid;
  for (std::size_t k = 0; k < xbGrid.X.size(); ++k) {
    const double t = std::min(times.front() + double(k) * xbGrid.Dt, times.back());
    atGrid.push_back(SeaElevation(sea, t, xbGrid.X[k], 0.0, off, messages));
  }
  const SpectralMoments grid = WaveMomentsOf(xbGrid.Dt, atGrid);
  EXPECT_GT(std::abs(grid.M0 - want.M0), 0.01 * want.M0);
  EXPECT_GT(std::abs(grid.M2 - want.M2), 0.01 * want.M2);
}

// The range is the steps whose time lies in [t0, t1], as the statistics select them.
TEST(RangeSpectra, RangeIsTheStatisticsRange) {
  SpectraRun r(test::SampleRunInWaves(2), EvenTimes(4096));
  const RangeSpectra range = r.Spectra(5.0, 30.0);
  const RunSeries series = ReadRunSeries(r.run.History, 5.0, 30.0);
  EXPECT_EQ(range.FirstStep, series.FirstStep);
  EXPECT_EQ(range.Steps, static_cast<std::int64_t>(series.T.size()));
  EXPECT_EQ(range.Steps, 2501);
  ASSERT_TRUE(range.Spectra);
  EXPECT_EQ(range.Spectra->Samples, 2501);
}

// Ranges without a spectrum: the message each gives (none for too few samples, which the caller
// reports) and the samples counted.
TEST(RangeSpectra, RangesWithoutASpectrum) {
  std::vector<double> gap = EvenTimes(200);
  for (std::size_t i = 100; i < gap.size(); ++i) {
    gap[i] += 100000;  // a run restarted 100,000 s later: a grid of ten million samples
  }
  std::vector<double> still = EvenTimes(200);
  still[50] = still[49];
  std::vector<double> backwards = EvenTimes(200);
  backwards[120] = 0.5;
  struct Case {
    const char* name;
    std::vector<double> times;
    std::string message;  // empty: none
    std::int64_t samples;
    std::string shortfall;  // empty: none
  };
  for (const Case& c :
       {Case{"a gap too long for the grid", gap,
             "a gap of 100,000 s after step 99: spectra need evenly spaced steps", 0, ""},
        Case{"times standing still", still,
             "the time stands still at step 50 (0.490 s): spectra need rising times", 0, ""},
        Case{"times running backwards", backwards,
             "the time runs backwards at step 120 (from 1.190 s to 0.500 s): spectra need rising "
             "times",
             0, ""},
        Case{"fewer than 64 samples", EvenTimes(40), "", 40,
             "40 samples in the range: a spectrum needs at least 64"},
        Case{"a single step", EvenTimes(1), "", 1,
             "1 sample in the range: a spectrum needs at least 64"}}) {
    SCOPED_TRACE(c.name);
    SpectraRun r(test::SampleRunInWaves(2), c.times);
    const RangeSpectra range = r.Spectra();
    EXPECT_FALSE(range.Spectra);
    EXPECT_EQ(range.Steps, static_cast<std::int64_t>(c.times.size()));
    EXPECT_EQ(range.Samples, c.samples);
    if (c.message.empty()) {
      EXPECT_TRUE(r.log.empty());
    } else {
      ASSERT_EQ(r.log.size(), 1u);
      EXPECT_EQ(MessageLine(r.log[0]), r.run.History.Path.string() + ": " + c.message);
    }
    EXPECT_EQ(SpectraShortfall(range).value_or(""), c.shortfall);
    const SpectralStats figures = SpectralStatsOf(range);
    EXPECT_FALSE(figures.Heave || figures.Pitch || figures.Accel || figures.Wave);
  }
  // A range without steps is no shortfall either: there is nothing to estimate.
  SpectraRun r(test::SampleRunInWaves(2), EvenTimes(100));
  const RangeSpectra none = r.Spectra(50, 60);
  EXPECT_EQ(none.Steps, 0);
  EXPECT_FALSE(SpectraShortfall(none));
}

// On a flat sea the motions have spectra but nothing to answer: no response, a wave of no
// energy, and the statistics' wave figures of a still surface.
TEST(RangeSpectra, FlatSeaHasNoResponse) {
  SpectraRun r(test::SampleRun(), EvenTimes(256));
  const RangeSpectra range = r.Spectra();
  ASSERT_TRUE(range.Spectra);
  EXPECT_FALSE(range.Spectra->Response);
  EXPECT_EQ(range.Spectra->Wave.Moments.M0, 0.0);
  const SpectralStats figures = SpectralStatsOf(range);
  ASSERT_TRUE(figures.Wave);
  EXPECT_EQ(figures.Wave->SignificantDoubleAmplitude, 0.0);
  EXPECT_FALSE(figures.Wave->TzS || figures.Wave->TpS);
}

// A set cancel flag stops the job, as the statistics' job of a range that is no longer shown.
TEST(RangeSpectra, CancelStopsTheJob) {
  SpectraRun r(test::SampleRunInWaves(2), EvenTimes(4096));
  std::atomic<bool> cancel{true};
  EXPECT_THROW(RunSpectraOf(r.run, -kInf, kInf, r.messages, &cancel), Cancelled);
  cancel = false;
  EXPECT_TRUE(RunSpectraOf(r.run, -kInf, kInf, r.messages, &cancel).Spectra);
}

// A long range's transforms are not kept once its spectra are made.
TEST(RangeSpectra, LongRangeKeepsNoLargePlans) {
  SpectraRun r(test::SampleRunInWaves(2), EvenTimes(40000));
  const RangeSpectra range = r.Spectra();
  ASSERT_TRUE(range.Spectra);
  EXPECT_EQ(range.Spectra->Segment, 8192);
  EXPECT_EQ(DropRealPlansAbove(kKeptSpectraPlanPoints), 0u);
}

// The spectral groups follow the statistics' rows: each series' significant double amplitude,
// Tz and Tp with their units, "-" where a figure is empty.
TEST(RangeSpectra, SpectralGroupFollowsTheStatistics) {
  SpectralStats s;
  s.Heave = SpectralFigures{1.23456, 2.5, std::nullopt};
  const RunFigures figures{RunStats{}, s};
  const FigureTableOptions withRange{.Output = kStatsOutput, .Range = true, .Spectral = SpectralLines::Without};
  const std::vector<FigureLine> plain = FigureLines(figures, withRange);
  FigureTableOptions spectralToo = withRange;
  spectralToo.Spectral = SpectralLines::With;
  const std::vector<FigureLine> rows = FigureLines(figures, spectralToo);
  ASSERT_EQ(rows.size(), plain.size() + 12);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(rows[i].Label, plain[i].Label);
  }
  const FigureLine* spectral = &rows[plain.size()];
  const char* groups[] = {"Spectral heave", "Spectral pitch", "Spectral acceleration",
                          "Spectral wave"};
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(spectral[i].Group, groups[i / 3]);
  }
  EXPECT_EQ(spectral[0].Label, "Significant double amplitude");
  EXPECT_EQ(spectral[1].Label, "Zero-crossing period Tz");
  EXPECT_EQ(spectral[2].Label, "Peak period Tp");
  EXPECT_EQ(spectral[0].Values.at(0), "1.235");
  EXPECT_EQ(spectral[0].Unit, "ft");
  EXPECT_EQ(spectral[1].Values.at(0), "2.500");
  EXPECT_EQ(spectral[1].Unit, "s");
  EXPECT_EQ(spectral[2].Values.at(0), "-");
  EXPECT_EQ(spectral[3].Unit, "deg");
  EXPECT_EQ(spectral[6].Unit, "g");
  EXPECT_EQ(spectral[9].Values.at(0), "-");  // the wave's: no spectrum
  EXPECT_EQ(spectral[9].Unit, "ft");
}

}  // namespace
}  // namespace vrd
