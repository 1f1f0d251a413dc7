// The spectra of a run against worked cases (a sine on a bin, white noise, a motion that is a
// delayed multiple of the wave, a flat sea, the shortest series), against a Welch estimate made
// here with a plain DFT, and the wave at the moving boat against the sea's own formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/fftw_plans.h"
#include "analysis/spectra.h"
#include "analysis/wave_at_boat.h"
#include "core/errors.h"
#include "sea/sea.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

constexpr double kPi = std::numbers::pi;

// Four series of one length at one interval, the owner of what SpectraInput views.
struct FourSeries {
  double Dt = 0.01;  // s
  std::vector<double> Heave, Pitch, Accel, Wave;

  explicit FourSeries(std::size_t n, double dt = 0.01)
      : Dt(dt), Heave(n), Pitch(n), Accel(n), Wave(n) {}
  SpectraInput Input() const { return {Dt, Heave, Pitch, Accel, Wave}; }
};

// Every figure of a result is a finite number (the empty ones are not looked at).
void ExpectAllFinite(const RunSpectra& r) {
  const auto finite = [](double v) { return std::isfinite(v); };
  EXPECT_TRUE(finite(r.FsHz) && finite(r.DfHz));
  for (const double f : r.FrequencyHz) {
    ASSERT_TRUE(finite(f));
  }
  for (const SeriesSpectrum* s : {&r.Heave, &r.Pitch, &r.Accel, &r.Wave}) {
    for (const double p : s->Psd) {
      ASSERT_TRUE(finite(p) && p >= 0.0);
    }
    const SpectralMoments& m = s->Moments;
    for (const double v : {m.M0, m.M1, m.M2, m.M4, m.SignificantDoubleAmplitude}) {
      ASSERT_TRUE(finite(v));
    }
    ASSERT_TRUE(!m.TzS || finite(*m.TzS));
    ASSERT_TRUE(!m.TpS || finite(*m.TpS));
  }
  if (r.Response) {
    for (const ResponseOperator* o : {&r.Response->Heave, &r.Response->Pitch, &r.Response->Accel}) {
      for (const auto* figures : {&o->Magnitude, &o->PhaseDeg, &o->Coherence}) {
        ASSERT_EQ(figures->size(), r.FrequencyHz.size());
        for (const std::optional<double>& v : *figures) {
          ASSERT_TRUE(!v || finite(*v));
        }
      }
    }
  }
}

// The difference of two angles in degrees, brought into (-180, 180].
double AngleDifference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) {
    d -= 360.0;
  } else if (d <= -180.0) {
    d += 360.0;
  }
  return d;
}

TEST(WelchSegmentLength, LargestPowerOfTwoWithinAQuarterAndTheCap) {
  const struct {
    std::int64_t n, L;
  } cases[] = {
      {0, 0},      {63, 0},         {64, 16},        {127, 16},        {128, 32},
      {1000, 128}, {262143, 32768}, {262144, 65536}, {1000000, 65536}, {int64_t{1} << 40, 65536}};
  for (const auto& c : cases) {
    EXPECT_EQ(WelchSegmentLength(c.n), c.L) << c.n << " samples";
  }
}

// x[i] = offset + a sin(2 pi f t_i + phi) with f on bin k0 of a segment, 2 <= k0 < L/2 - 1.
// Each segment holds whole periods, so its mean is the offset, and the Hann window spreads
// the sine over bins k0 - 1, k0, k0 + 1 with powers 1/4, 1, 1/4: the energy is the sine's mean
// square a^2/2, the peak lies at f, and m2/m0 = (k0^2 + 1/3) df^2. Each series gets its own
// amplitude and bin, so that a mix-up of series shows.
struct SineCase {
  std::string Name;
  std::size_t N;  // samples
  double Dt;      // s
  int Bin[4];     // heave, pitch, accel, wave: f = bin / (L dt)
  double Amp[4];  // amplitudes in the series' units
  double Offset;  // a constant added to every series
};

const std::vector<SineCase> kSineCases = {
    {"whole segments, 100 Hz", 4096, 0.01, {40, 3, 200, 17}, {0.8, 2.5, 0.3, 1.5}, 0.0},
    {"tail left over, offset", 5000, 0.01, {10, 11, 500, 64}, {1.2, 4.0, 0.05, 2.0}, 7.5},
    {"shortest series", 64, 0.05, {2, 3, 6, 4}, {1.0, 2.0, 3.0, 0.5}, -1.0},
    {"longest segment", 300000, 0.002, {900, 3000, 30, 12000}, {0.4, 1.0, 0.2, 3.0}, 0.25},
};

TEST(RunSpectra, SineOnABinGivesItsMeanSquareAndPeriod) {
  for (const SineCase& c : kSineCases) {
    FourSeries s(c.N, c.Dt);
    const std::int64_t L = WelchSegmentLength(std::int64_t(c.N));
    std::vector<double>* series[4] = {&s.Heave, &s.Pitch, &s.Accel, &s.Wave};
    for (int q = 0; q < 4; ++q) {
      const double f = c.Bin[q] / (double(L) * c.Dt);
      for (std::size_t i = 0; i < c.N; ++i) {
        (*series[q])[i] = c.Offset + c.Amp[q] * std::sin(2 * kPi * f * double(i) * c.Dt + 0.3 * q);
      }
    }
    const std::optional<RunSpectra> r = ComputeRunSpectra(s.Input());
    ASSERT_TRUE(r) << c.Name;
    ExpectAllFinite(*r);
    EXPECT_EQ(r->Segment, L) << c.Name;
    EXPECT_EQ(r->Segments, (std::int64_t(c.N) - L) / (L / 2) + 1) << c.Name;
    const SeriesSpectrum* spectra[4] = {&r->Heave, &r->Pitch, &r->Accel, &r->Wave};
    for (int q = 0; q < 4; ++q) {
      const SpectralMoments& m = spectra[q]->Moments;
      const double meanSquare = c.Amp[q] * c.Amp[q] / 2;
      EXPECT_NEAR(m.M0, meanSquare, 0.01 * meanSquare) << c.Name << ", series " << q;
      EXPECT_NEAR(m.SignificantDoubleAmplitude, 4 * std::sqrt(m.M0), 1e-12) << c.Name;
      const double period = double(L) * c.Dt / c.Bin[q];  // 1 / f
      ASSERT_TRUE(m.TpS) << c.Name;
      EXPECT_NEAR(*m.TpS, period, 1e-12 * period) << c.Name << ", series " << q;
      // Tz = sqrt(m0/m2) = 1 / (df sqrt(k0^2 + 1/3)).
      const double k0 = c.Bin[q];
      ASSERT_TRUE(m.TzS) << c.Name;
      EXPECT_NEAR(*m.TzS / period, k0 / std::sqrt(k0 * k0 + 1.0 / 3.0), 1e-9)
          << c.Name << ", series " << q;
    }
  }
}

TEST(RunSpectra, WhiteNoiseGivesItsVariance) {
  const struct {
    std::string Name;
    std::size_t N;
    double Sigma;
  } cases[] = {{"65536 samples", 65536, 0.7}, {"262144 samples", 262144, 3.0}};
  for (const auto& c : cases) {
    std::mt19937_64 random(12345);
    std::normal_distribution<double> normal(0.0, c.Sigma);
    FourSeries s(c.N, 0.02);
    for (std::vector<double>* x : {&s.Heave, &s.Pitch, &s.Accel, &s.Wave}) {
      for (double& v : *x) {
        v = normal(random);
      }
    }
    const auto r = ComputeRunSpectra(s.Input());
    ASSERT_TRUE(r);
    ExpectAllFinite(*r);
    const double variance = c.Sigma * c.Sigma;
    for (const SeriesSpectrum* sp : {&r->Heave, &r->Pitch, &r->Accel, &r->Wave}) {
      EXPECT_NEAR(sp->Moments.M0, variance, 0.05 * variance) << c.Name;
    }
  }
}

// The wave is white noise, the broadest sea there is; each motion is a gain times the wave d
// samples earlier, a delay tau = d dt: H = gain exp(-j 2 pi f tau), a perfectly coherent
// answer. The estimate's own scatter grows with tau / (L dt) (the window of a motion's segment
// covers the wave a little later than the wave's): with K = 7 segments of white noise the
// worst bin is off by about 5 tau/(L dt) in |H|, so the delays here stay below 0.0015 L dt.
// Bins 0 and 1 hold what is left of the segments' means, which differ between a wave segment
// and a motion segment (they do not hold the same samples); they are not looked at.
struct DelayCase {
  std::string Name;
  std::size_t N;   // samples
  double Gain[3];  // heave, pitch, accel per ft of wave
  int Delay[3];    // samples
};

const std::vector<DelayCase> kDelayCases = {
    {"L 4096", 16384, {2.0, -3.0, 0.5}, {5, 0, 3}},
    {"L 65536", 262144, {2.0, 0.25, -1.0}, {60, 90, 1}},
};

TEST(RunSpectra, DelayedMultipleOfTheWave) {
  const double dt = 0.01;
  for (const DelayCase& c : kDelayCases) {
    const int maxDelay = *std::max_element(std::begin(c.Delay), std::end(c.Delay));
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> noise(c.N + std::size_t(maxDelay));
    for (double& v : noise) {
      v = normal(random);
    }
    FourSeries s(c.N, dt);
    std::vector<double>* motions[3] = {&s.Heave, &s.Pitch, &s.Accel};
    for (std::size_t i = 0; i < c.N; ++i) {
      s.Wave[i] = noise[i + std::size_t(maxDelay)];
      for (int q = 0; q < 3; ++q) {
        (*motions[q])[i] = c.Gain[q] * noise[i + std::size_t(maxDelay - c.Delay[q])];
      }
    }
    const auto r = ComputeRunSpectra(s.Input());
    ASSERT_TRUE(r && r->Response) << c.Name;
    ExpectAllFinite(*r);
    ASSERT_LE(*std::max_element(std::begin(c.Delay), std::end(c.Delay)), 0.0015 * r->Segment);
    const ResponseOperator* operators[] = {&r->Response->Heave, &r->Response->Pitch,
                                           &r->Response->Accel};
    for (int q = 0; q < 3; ++q) {
      const ResponseOperator& o = *operators[q];
      const double tau = c.Delay[q] * dt;
      const double gain = std::abs(c.Gain[q]);
      const double sign = c.Gain[q] < 0 ? 180.0 : 0.0;
      const std::string motion = c.Name + ", motion " + std::to_string(q) + " at ";
      std::size_t energetic = 0;
      for (std::size_t k = 2; k < r->FrequencyHz.size(); ++k) {
        if (!o.Magnitude[k]) {
          EXPECT_FALSE(o.PhaseDeg[k] || o.Coherence[k]);
          continue;
        }
        ++energetic;
        const double f = r->FrequencyHz[k];
        EXPECT_NEAR(*o.Magnitude[k], gain, 0.01 * gain) << motion << f << " Hz";
        ASSERT_TRUE(o.PhaseDeg[k] && o.Coherence[k]);
        EXPECT_GT(*o.PhaseDeg[k], -180.0);
        EXPECT_LE(*o.PhaseDeg[k], 180.0);
        EXPECT_NEAR(AngleDifference(*o.PhaseDeg[k], sign - 360.0 * f * tau), 0.0, 1.0)
            << motion << f << " Hz";
        EXPECT_GE(*o.Coherence[k], 0.99) << motion << f << " Hz";
      }
      // White noise is energetic at nearly every frequency.
      EXPECT_GT(energetic, r->FrequencyHz.size() * 9 / 10) << motion;
    }
  }
}

TEST(RunSpectra, FlatSeaHasNoResponse) {
  FourSeries s(2000, 0.01);
  for (std::size_t i = 0; i < s.Heave.size(); ++i) {
    s.Heave[i] = std::sin(0.1 * double(i));
    s.Pitch[i] = 0.5 * std::cos(0.05 * double(i));
  }  // acceleration and wave all 0
  const auto r = ComputeRunSpectra(s.Input());
  ASSERT_TRUE(r);
  ExpectAllFinite(*r);
  EXPECT_FALSE(r->Response);
  EXPECT_EQ(r->Wave.Moments.M0, 0.0);
  EXPECT_FALSE(r->Wave.Moments.TzS);
  EXPECT_FALSE(r->Wave.Moments.TpS);
  EXPECT_FALSE(r->Accel.Moments.TpS);
  EXPECT_TRUE(r->Heave.Moments.TpS);
}

// A wave whose energy lies in one band: the response exists only where the wave's density
// reaches a thousandth of its peak, and the coherence is empty where the motion has none.
TEST(RunSpectra, ResponseOnlyWhereTheWaveHasEnergy) {
  FourSeries s(8192, 0.01);            // L = 2048
  const double f = 64 * 100.0 / 2048;  // bin 64
  for (std::size_t i = 0; i < s.Wave.size(); ++i) {
    s.Wave[i] = std::sin(2 * kPi * f * double(i) * 0.01);
    s.Heave[i] = 3.0 * s.Wave[i];
  }  // pitch and acceleration all 0
  const auto r = ComputeRunSpectra(s.Input());
  ASSERT_TRUE(r && r->Response);
  ExpectAllFinite(*r);
  const double maxWave = *std::max_element(r->Wave.Psd.begin(), r->Wave.Psd.end());
  int answered = 0;
  for (std::size_t k = 0; k < r->FrequencyHz.size(); ++k) {
    const bool energetic = r->Wave.Psd[k] >= kResponseEnergyFloor * maxWave;
    EXPECT_EQ(r->Response->Heave.Magnitude[k].has_value(), energetic) << "bin " << k;
    EXPECT_EQ(r->Response->Pitch.Magnitude[k].has_value(), energetic) << "bin " << k;
    EXPECT_FALSE(r->Response->Pitch.Coherence[k]) << "bin " << k;
    if (energetic) {
      ++answered;
      EXPECT_NEAR(*r->Response->Heave.Magnitude[k], 3.0, 1e-9);
      EXPECT_EQ(*r->Response->Pitch.Magnitude[k], 0.0);
    }
  }
  EXPECT_GE(answered, 3);    // the peak and the window's side lobes
  EXPECT_LT(answered, 100);  // far from all 1025
}

TEST(RunSpectra, TooFewSamplesGiveNoSpectrum) {
  for (const std::size_t n : {0, 1, 2, 63}) {
    EXPECT_FALSE(ComputeRunSpectra(FourSeries(n).Input())) << n << " samples";
  }
  FourSeries shortest(64);
  shortest.Heave[10] = 1.0;
  const auto r = ComputeRunSpectra(shortest.Input());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Segment, 16);
  EXPECT_EQ(r->Segments, 7);
  EXPECT_EQ(r->FrequencyHz.size(), 9u);
  EXPECT_DOUBLE_EQ(r->FrequencyHz.back(), 50.0);
  EXPECT_DOUBLE_EQ(r->DfHz, 100.0 / 16);
  ExpectAllFinite(*r);
}

TEST(RunSpectra, RefusesWhatItCannotMeasure) {
  FourSeries uneven(100);
  uneven.Pitch.resize(99);
  EXPECT_THROW(ComputeRunSpectra(uneven.Input()), std::invalid_argument);
  for (const double dt : {0.0, -0.01, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(ComputeRunSpectra(FourSeries(100, dt).Input()), std::invalid_argument) << dt;
  }
  FourSeries broken(100);
  broken.Accel[50] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(ComputeRunSpectra(broken.Input()), FloatError);
  broken.Accel[50] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(ComputeRunSpectra(broken.Input()), FloatError);
}

// The Welch estimate made the slow way, straight from its definition, for one series x and
// (for the cross density) y.
struct PlainWelch {
  std::vector<double> Pxx;
  std::vector<std::complex<double>> Pxy;
};
PlainWelch PlainWelchOf(const std::vector<double>& x, const std::vector<double>& y, double fs,
                        std::size_t L) {
  const std::size_t K = (x.size() - L) / (L / 2) + 1;
  std::vector<double> w(L);
  double sumW2 = 0;
  for (std::size_t i = 0; i < L; ++i) {
    w[i] = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(L));
    sumW2 += w[i] * w[i];
  }
  PlainWelch out{std::vector<double>(L / 2 + 1), std::vector<std::complex<double>>(L / 2 + 1)};
  for (std::size_t s = 0; s < K; ++s) {
    const auto dft = [&](const std::vector<double>& v, std::size_t k) {
      double mean = 0;
      for (std::size_t i = 0; i < L; ++i) {
        mean += v[s * L / 2 + i] / double(L);
      }
      std::complex<double> X = 0;
      for (std::size_t i = 0; i < L; ++i) {
        X += w[i] * (v[s * L / 2 + i] - mean) *
             std::polar(1.0, -2 * kPi * double(i) * double(k) / double(L));
      }
      return X;
    };
    for (std::size_t k = 0; k <= L / 2; ++k) {
      const double c = (k == 0 || k == L / 2) ? 1.0 : 2.0;
      const std::complex<double> X = dft(x, k);
      const std::complex<double> Y = dft(y, k);
      out.Pxx[k] += c * std::norm(X) / (fs * sumW2) / double(K);
      out.Pxy[k] += c * std::conj(X) * Y / (fs * sumW2) / double(K);
    }
  }
  return out;
}

TEST(RunSpectra, AgreesWithThePlainDefinition) {
  for (const std::size_t n : {64, 100, 333}) {
    std::mt19937_64 random(n);
    std::uniform_real_distribution<double> uniform(-1.0, 2.0);
    FourSeries s(n, 0.04);
    for (std::vector<double>* x : {&s.Heave, &s.Pitch, &s.Accel, &s.Wave}) {
      for (double& v : *x) {
        v = uniform(random);
      }
    }
    const auto r = ComputeRunSpectra(s.Input());
    ASSERT_TRUE(r);
    const auto L = static_cast<std::size_t>(r->Segment);
    const PlainWelch wave = PlainWelchOf(s.Wave, s.Heave, 25.0, L);
    const PlainWelch pitch = PlainWelchOf(s.Pitch, s.Pitch, 25.0, L);
    const double maxPxx = *std::max_element(wave.Pxx.begin(), wave.Pxx.end());
    ASSERT_TRUE(r->Response);
    for (std::size_t k = 0; k <= L / 2; ++k) {
      EXPECT_NEAR(r->FrequencyHz[k], 25.0 * double(k) / double(L), 1e-12);
      EXPECT_NEAR(r->Wave.Psd[k], wave.Pxx[k], 1e-12) << n << " samples, bin " << k;
      EXPECT_NEAR(r->Pitch.Psd[k], pitch.Pxx[k], 1e-12) << n << " samples, bin " << k;
      const double H = std::abs(wave.Pxy[k]) / wave.Pxx[k];
      EXPECT_EQ(r->Response->Heave.Magnitude[k].has_value(), wave.Pxx[k] >= 1e-3 * maxPxx)
          << n << " samples, bin " << k;
      if (r->Response->Heave.Magnitude[k]) {
        EXPECT_NEAR(*r->Response->Heave.Magnitude[k], H, 1e-9 * H) << n << ", bin " << k;
        EXPECT_NEAR(
            AngleDifference(*r->Response->Heave.PhaseDeg[k], std::arg(wave.Pxy[k]) * 180 / kPi),
            0.0, 1e-9);
      }
    }
  }
}

// Several spectra at once share the plan cache: each equals the one computed alone.
TEST(RunSpectra, ConcurrentCallsShareThePlans) {
  const auto make = [](std::size_t n) {
    FourSeries s(n, 0.01);
    for (std::size_t i = 0; i < n; ++i) {
      s.Wave[i] = std::sin(0.37 * double(i)) + 0.2 * std::sin(1.9 * double(i));
      s.Heave[i] = 0.8 * s.Wave[i] + 0.1 * std::cos(0.11 * double(i));
      s.Pitch[i] = std::cos(0.05 * double(i));
      s.Accel[i] = 0.01 * double(i % 17);
    }
    return s;
  };
  const std::size_t sizes[] = {300, 5000, 70000, 600000};
  std::vector<FourSeries> inputs;
  std::vector<RunSpectra> alone;
  inputs.reserve(std::size(sizes));
  alone.reserve(std::size(sizes));
  for (const std::size_t n : sizes) {
    inputs.push_back(make(n));
  }
  for (const FourSeries& s : inputs) {
    alone.push_back(*ComputeRunSpectra(s.Input()));
  }
  EXPECT_GT(DropRealPlansAbove(0), 0u);  // every call below plans again, at the same time
  std::vector<std::future<std::optional<RunSpectra>>> together;
  for (int round = 0; round < 2; ++round) {
    for (const FourSeries& s : inputs) {
      together.push_back(
          std::async(std::launch::async, [&s] { return ComputeRunSpectra(s.Input()); }));
    }
  }
  for (std::size_t i = 0; i < together.size(); ++i) {
    const std::optional<RunSpectra> r = together[i].get();
    const RunSpectra& a = alone[i % alone.size()];
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Heave.Psd, a.Heave.Psd);
    EXPECT_EQ(r->Wave.Psd, a.Wave.Psd);
    EXPECT_EQ(r->Response->Heave.Magnitude, a.Response->Heave.Magnitude);
  }
  EXPECT_GE(KeptRealPlans(), 4u);
  EXPECT_EQ(DropRealPlansAbove(4096), 2u);  // the plans of 16384 and 65536 points
}

TEST(RealPlanFor, RefusesSizesFftwCannotTake) {
  EXPECT_THROW(RealPlanFor(1, TransformDirection::Forward), std::length_error);
  EXPECT_THROW(RealPlanFor(std::size_t{1} << 31, TransformDirection::Forward), std::length_error);
}

// --- The wave at the moving boat ---

// A set-up sea: H ft, steepness s, head or following seas, N components for the random sea.
SeaModel MakeSea(SeaState state, bool head, float H, float s, int N = 0, float delay = 0) {
  RunParams run = test::SampleRun();
  run.Waves = static_cast<std::int16_t>(state);
  run.Head = head ? 1 : 0;
  run.RWvN = static_cast<std::int16_t>(N);
  run.RWvTdelay = delay;
  run.WHHS = H;
  run.WSteep = s;
  SeaModel sea;
  Messages messages;
  SetUpSea(run, sea, messages);
  return sea;
}

// Times t0 + i dt and the course position of a boat at `speed` ft/s that surges by 2 ft.
struct Track {
  std::vector<double> T, Xb;
  Track(std::size_t n, double t0, double dt, double speed) : T(n), Xb(n) {
    for (std::size_t i = 0; i < n; ++i) {
      T[i] = t0 + double(i) * dt;
      Xb[i] = speed * T[i] + 2.0 * std::sin(0.7 * T[i]);
    }
  }
};

std::vector<double> DirectWave(const SeaModel& sea, const Track& track, Messages& messages) {
  std::vector<double> eta(track.T.size());
  for (std::size_t i = 0; i < eta.size(); ++i) {
    eta[i] = SeaElevation(sea, track.T[i], track.Xb[i], 0.0, Tilt{0, 1e7, 1e7 + 1}, messages);
  }
  return eta;
}

// The random sea's fast sine against the library's, term by term summed as the sea sums them:
// long runs, both directions, arguments up to and past the fast sine's range.
TEST(WaveAtBoat, RandomSeaMatchesTheSeaFormula) {
  const struct {
    std::string Name;
    bool Head;
    float H, Steepness, Delay;
    double T0, Dt, Speed;  // s, s, ft/s
    std::size_t N;
  } cases[] = {
      {"head seas, 40 components", true, 6.0f, 1 / 15.0f, 250.0f, 0.0, 0.005, 60.0, 400000},
      {"following seas, slow", false, 2.0f, 1 / 30.0f, 0.0f, 10.0, 0.01, 15.0, 100000},
      {"seven hours in", true, 4.0f, 1 / 20.0f, 0.0f, 2.5e4, 0.01, 60.0, 50000},
      {"beyond the fast sine", true, 4.0f, 1 / 20.0f, 0.0f, 5.0e5, 0.01, 60.0, 20000},
  };
  for (const auto& c : cases) {
    const SeaModel sea = MakeSea(SeaState::Random, c.Head, c.H, c.Steepness, 40, c.Delay);
    ASSERT_FALSE(sea.Flat);
    const Track track(c.N, c.T0, c.Dt, c.Speed);
    Messages messages;
    const std::vector<double> fast = WaveAtBoat(sea, track.T, track.Xb, messages);
    const std::vector<double> direct = DirectWave(sea, track, messages);
    ASSERT_EQ(fast.size(), direct.size());
    double worst = 0;
    for (std::size_t i = 0; i < fast.size(); ++i) {
      worst = std::max(worst, std::abs(fast[i] - direct[i]));
    }
    EXPECT_LE(worst, 1e-9) << c.Name;
    // Rounding alone: a few ulps of the wave's height.
    EXPECT_LE(worst, 1e-13 * c.H) << c.Name;
  }
}

// The other seas are SeaElevation itself, sample for sample.
TEST(WaveAtBoat, OtherSeasAreTheSeaFormula) {
  const struct {
    SeaState State;
    bool Head;
  } cases[] = {{SeaState::Flat, true},     {SeaState::Sinusoid, true}, {SeaState::Sinusoid, false},
               {SeaState::Gerstner, true}, {SeaState::Stokes, true},   {SeaState::Stokes, false}};
  for (const auto& c : cases) {
    const SeaModel sea = MakeSea(c.State, c.Head, 3.0f, 1 / 25.0f);
    const Track track(70000, 1.0, 0.004, 40.0);
    Messages messages;
    EXPECT_EQ(WaveAtBoat(sea, track.T, track.Xb, messages), DirectWave(sea, track, messages))
        << static_cast<int>(c.State) << (c.Head ? " head" : " following");
  }
}

// A trochoid steep enough to loop leaves its solver unconverged at some samples: spread over
// threads, the same boxes and the same count reach the command as in one pass.
TEST(WaveAtBoat, ReportsAsOnePassWould) {
  const SeaModel sea = MakeSea(SeaState::Gerstner, true, 4.0f, 0.45f);
  const Track track(70000, 0.0, 0.003, 37.0);
  const auto run = [&](const std::function<void(Messages&)>& compute) {
    std::vector<std::string> shown;
    Messages messages([&shown](const std::string& text) { shown.push_back(text); });
    std::uint64_t count = 0;
    {
      const CommandScope command(messages);
      compute(messages);
      count = messages.CountThisCommand();
    }
    return std::make_pair(shown, count);
  };
  const auto parallel = run([&](Messages& m) { (void)WaveAtBoat(sea, track.T, track.Xb, m); });
  const auto serial = run([&](Messages& m) { (void)DirectWave(sea, track, m); });
  ASSERT_GT(serial.second, std::uint64_t(Messages::kBoxesPerKind));  // the case reports
  EXPECT_EQ(parallel.first, serial.first);
  EXPECT_EQ(parallel.second, serial.second);
}

TEST(WaveAtBoat, RefusesTimesWithoutPositions) {
  const SeaModel sea = MakeSea(SeaState::Sinusoid, true, 3.0f, 1 / 25.0f);
  const std::vector<double> t(10), xb(9);
  Messages messages;
  EXPECT_THROW(WaveAtBoat(sea, t, xb, messages), std::invalid_argument);
}

// The whole chain on a flat sea: the wave at the boat is 0, and nothing answers it.
TEST(WaveAtBoat, FlatSeaLeavesNoResponse) {
  const SeaModel sea = MakeSea(SeaState::Random, true, 0.0f, 0.05f, 30);
  ASSERT_TRUE(sea.Flat);
  const Track track(4096, 0.0, 0.01, 30.0);
  Messages messages;
  FourSeries s(4096);
  s.Wave = WaveAtBoat(sea, track.T, track.Xb, messages);
  for (std::size_t i = 0; i < s.Heave.size(); ++i) {
    s.Heave[i] = 0.1 * std::sin(3.0 * track.T[i]);
  }
  const auto r = ComputeRunSpectra(s.Input());
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Response);
  ExpectAllFinite(*r);
}

}  // namespace
}  // namespace vrd
