// Fuzz target: the analysis of a range of a run, from a history built in memory out of the fuzz
// input: the plots' curves (pyramids, the range's extremes, the columns of a plot), the
// statistics (ComputeRunStats, its notes and table) and the spectra of the range in a flat,
// sinusoidal or random sea. Times may stand still, run backwards or leap; every figure must be
// finite or empty, the memory bounded by the steps, and only our errors may leave.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/figures.h"
#include "analysis/minmax_pyramid.h"
#include "analysis/run_plots.h"
#include "analysis/run_spectra.h"
#include "analysis/stats.h"
#include "analysis/weighting.h"
#include "harness.h"

using namespace vrd;

namespace {

// Reads the fuzz input front to back; past its end every value is 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    T v{};
    if (at_ + sizeof v <= size_) {
      std::memcpy(&v, data_ + at_, sizeof v);
    }
    at_ += sizeof v;
    return v;
  }
  bool Left(std::size_t bytes) const { return at_ + bytes <= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// One step as the analysis reads it: its time and the five values it uses.
struct FuzzStep {
  double T = 0;     // s
  float Heave = 0;  // ft, Values[0]
  float Accel = 0;  // ft/s^2, Values[2]
  float Pitch = 0;  // rad, Values[3]
  float Xb = 0;     // ft, Values[6]
  float Speed = 0;  // ft/s, Values[7]
};

void CheckFinite(double v, const char* what) {
  if (!std::isfinite(v)) {
    fuzz::Fail(std::string(what) + " is not finite");
  }
}

void CheckFinite(const std::optional<double>& v, const char* what) {
  if (v) {
    CheckFinite(*v, what);
  }
}

// A relative slack for comparisons of sums of n terms with the terms' own extremes.
double Slack(double a, double b) {
  return 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

void CheckSeries(const SeriesStats& s, const char* what) {
  for (const double v : {s.Mean, s.Std, s.Min, s.Max, s.TMin, s.TMax}) {
    CheckFinite(v, what);
  }
  // The mean of a series lies between its extremes, and its spread is no wider than their gap.
  if (s.Mean < s.Min - Slack(s.Min, s.Max) || s.Mean > s.Max + Slack(s.Min, s.Max)) {
    fuzz::Fail(std::string(what) + ": the mean lies outside the extremes");
  }
  if (s.Std < 0 || s.Std > (s.Max - s.Min) + Slack(s.Min, s.Max)) {
    fuzz::Fail(std::string(what) + ": the standard deviation exceeds the range");
  }
  if (s.Min == s.Max && s.Std != 0) {
    fuzz::Fail(std::string(what) + ": a constant series has a spread");
  }
}

void CheckStats(const RunStats& r, std::size_t steps) {
  if (r.Steps != std::int64_t(steps)) {
    fuzz::Fail("the statistics count other steps than the range's");
  }
  if (steps > 0) {
    CheckSeries(r.SpeedKt, "speed");
    CheckSeries(r.HeaveFt, "heave");
    CheckSeries(r.PitchDeg, "pitch");
    CheckSeries(r.AccelG, "acceleration");
  }
  for (const CycleStats* c : {&r.HeaveCycles, &r.PitchCycles}) {
    CheckFinite(c->MeanDoubleAmplitude, "a mean double amplitude");
    CheckFinite(c->SignificantDoubleAmplitude, "a significant double amplitude");
    CheckFinite(c->MeanPeriod, "a mean period");
    if (c->MeanPeriod && *c->MeanPeriod <= 0) {
      fuzz::Fail("a cycle period that is not positive");
    }
  }
  const ImpactStats& i = r.Impacts;
  if (i.N != std::int64_t(i.Peaks.size())) {
    fuzz::Fail("the impact count differs from the peaks");
  }
  for (const auto& v : {i.PerMinute, i.MaxG, i.A1_3G, i.A1_10G, i.A1_100G}) {
    CheckFinite(v, "an impact figure");
  }
  if (i.MaxG && i.A1_3G && *i.A1_3G > *i.MaxG + Slack(*i.A1_3G, *i.MaxG)) {
    fuzz::Fail("A1/3 above the highest impact");
  }
  const ExposureStats& e = r.Exposure;
  for (const auto& v :
       {e.RmsWk, e.CrestFactor, e.Vdv, e.Msdv, e.MinutesToAction, e.MinutesToLimit}) {
    CheckFinite(v, "an exposure figure");
  }
  if (r.Notes.size() > 2) {
    fuzz::Fail("more than one note per reason");
  }
  for (const std::string& note : r.Notes) {
    fuzz::CheckText(note);
  }
  for (const FigureLine& row :
       FigureLines(RunFigures{r, {}}, FigureTableOptions{.Output = kStatsOutput, .Range = true})) {
    fuzz::CheckText(row.Values.at(0));
  }
}

void CheckSpectrum(const SeriesSpectrum& s, std::size_t bins) {
  if (s.Psd.size() != bins) {
    fuzz::Fail("a density of another length than the frequencies");
  }
  for (const double p : s.Psd) {
    CheckFinite(p, "a density");
    if (p < 0) {
      fuzz::Fail("a negative density");
    }
  }
  const SpectralMoments& m = s.Moments;
  for (const double v : {m.M0, m.M1, m.M2, m.M4, m.SignificantDoubleAmplitude}) {
    CheckFinite(v, "a spectral moment");
  }
  CheckFinite(m.TzS, "Tz");
  CheckFinite(m.TpS, "Tp");
}

void CheckResponse(const ResponseOperator& r, std::size_t bins) {
  for (const auto* v : {&r.Magnitude, &r.PhaseDeg, &r.Coherence}) {
    if (v->size() != bins) {
      fuzz::Fail("a response of another length than the frequencies");
    }
    for (const auto& x : *v) {
      CheckFinite(x, "a response");
    }
  }
  for (const auto& c : r.Coherence) {
    if (c && (*c < -1e-9 || *c > 1 + 1e-9)) {
      fuzz::Fail("a coherence outside 0..1");
    }
  }
}

void CheckSpectra(const RangeSpectra& r, std::size_t steps) {
  if (r.Steps != std::int64_t(steps)) {
    fuzz::Fail("the spectra count other steps than the range's");
  }
  if (r.Samples < 0 || std::size_t(r.Samples) > MaxGridSamples(steps)) {
    fuzz::Fail("a grid beyond the bound of the steps");
  }
  if (!r.Spectra) {
    return;
  }
  const RunSpectra& s = *r.Spectra;
  CheckFinite(s.FsHz, "the sampling rate");
  CheckFinite(s.DfHz, "the frequency step");
  const auto L = std::size_t(s.Segment);
  if (s.Segment < 16 || (L & (L - 1)) != 0 || s.Segment > s.Samples || s.Segments < 1) {
    fuzz::Fail("a segment length that is not a power of two within the samples");
  }
  const std::size_t bins = L / 2 + 1;
  if (s.FrequencyHz.size() != bins) {
    fuzz::Fail("frequencies other than 0 .. fs/2");
  }
  for (const double f : s.FrequencyHz) {
    CheckFinite(f, "a frequency");
  }
  for (const SeriesSpectrum* x : {&s.Heave, &s.Pitch, &s.Accel, &s.Wave}) {
    CheckSpectrum(*x, bins);
  }
  if (s.Response) {
    CheckResponse(s.Response->Heave, bins);
    CheckResponse(s.Response->Pitch, bins);
    CheckResponse(s.Response->Accel, bins);
  }
  for (const FigureLine& row : FigureLines(RunFigures{{}, SpectralStatsOf(r)}, {})) {
    fuzz::CheckText(row.Values.at(0));
  }
}

// The plots' view of the range: each curve's extremes over the range's steps and its columns.
void CheckCurves(const RunCurves& curves, const std::vector<double>& times, std::int64_t first,
                 std::int64_t last, double t0, double t1, int columns) {
  const bool ordered = std::is_sorted(times.begin(), times.end());
  for (const PlotCurve& c : curves) {
    const MinMax m = RangeMinMax(c.Pyramid, first, last);
    if (m.Any && !(m.Min <= m.Max)) {
      fuzz::Fail("a range whose minimum is above its maximum");
    }
    if (!ordered || !(t0 < t1)) {
      continue;  // columns are made of a plot's times, which never fall
    }
    const std::vector<std::int64_t> begin = ColumnSteps(times, t0, t1, columns);
    if (begin.size() != std::size_t(columns) + 1 || !std::is_sorted(begin.begin(), begin.end()) ||
        begin.front() < 0 || begin.back() > std::int64_t(times.size())) {
      fuzz::Fail("pixel columns that do not split the steps in order");
    }
    ReducedCurve reduced;
    ReduceToColumns(c.Pyramid, times, begin, t0, t1, reduced);
    if (reduced.T.size() != reduced.V.size() ||
        !std::is_sorted(reduced.T.begin(), reduced.T.end())) {
      fuzz::Fail("a reduced curve whose times fall");
    }
    // A point is a number, or NaN where a sample is none in the curve's unit (a gap in the
    // line), never an infinity.
    for (const double v : reduced.V) {
      if (std::isinf(v)) {
        fuzz::Fail("a point of a reduced curve is infinite");
      }
    }
    for (const double t : reduced.T) {
      CheckFinite(t, "the time of a point of a reduced curve");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The seas the spectra are computed in: flat (no response), sinusoidal and random.
  static const fuzz::SampleScene kSeas[] = {fuzz::MakeSampleScene(SeaState::Flat),
                                            fuzz::MakeSampleScene(SeaState::Sinusoid),
                                            fuzz::MakeSampleScene(SeaState::Random)};
  Input in(data, size);
  const auto mode = in.Take<std::uint8_t>();
  const bool rawTimes = (mode & 1) != 0;  // else times from small increments
  const bool rawRange = (mode & 2) != 0;  // else the range from two steps' times
  const SeaModel& sea = kSeas[((mode >> 2) & 3) % 3].Sea;
  const int columns = 1 + (mode >> 4) * 37;  // 1 .. 556 pixel columns
  double rangeT0 = in.Take<double>();
  double rangeT1 = in.Take<double>();
  // Increments of times written as whole multiples of a unit from 1e-6 s to 1e5 s, so that the
  // fuzzer reaches even steps, small jitter, standing still, running backwards and long gaps.
  const double unit = std::pow(10.0, double(in.Take<std::uint8_t>() % 12) - 6.0);  // s

  std::vector<FuzzStep> steps;
  double t = 0;
  constexpr std::size_t kStepBytes = 5 * sizeof(float) + sizeof(std::int16_t);
  while (in.Left(kStepBytes + (rawTimes ? sizeof(double) - sizeof(std::int16_t) : 0))) {
    FuzzStep s;
    if (rawTimes) {
      s.T = in.Take<double>();
    } else {
      t += double(in.Take<std::int16_t>()) * unit;
      s.T = t;
    }
    s.Heave = in.Take<float>();
    s.Accel = in.Take<float>();
    s.Pitch = in.Take<float>();
    s.Xb = in.Take<float>();
    s.Speed = in.Take<float>();
    // The history reader refuses a time or a value that is not a number; no such step reaches
    // the analysis.
    for (const double v :
         {s.T, double(s.Heave), double(s.Accel), double(s.Pitch), double(s.Xb), double(s.Speed)}) {
      if (!std::isfinite(v)) {
        return 0;
      }
    }
    steps.push_back(s);
  }
  if (steps.empty()) {
    return 0;
  }
  if (!rawRange) {
    // The times of two steps picked by the range's bits.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, &rangeT0, sizeof a);
    std::memcpy(&b, &rangeT1, sizeof b);
    rangeT0 = steps[a % steps.size()].T;
    rangeT1 = steps[b % steps.size()].T;
  }

  // The curves of the whole run, as the open builds them.
  TimeHistory h;
  h.StepTimes.reserve(steps.size());
  RunCurvesBuilder builder(std::int64_t(steps.size()));
  float values[kValuesPerStep] = {};
  for (const FuzzStep& s : steps) {
    h.StepTimes.push_back(s.T);
    values[0] = s.Heave;
    values[2] = s.Accel;
    values[3] = s.Pitch;
    values[6] = s.Xb;
    values[7] = s.Speed;
    builder.Add(values);
  }
  const RunCurves curves = builder.Finish();

  // The steps of the range, as a pass reads them.
  const auto range = StepsInRange(h, rangeT0, rangeT1);
  RunSeries series;
  SpectraSeries spectraSeries;
  if (range) {
    series.FirstStep = range->first;
    spectraSeries.FirstStep = range->first;
    for (std::int64_t i = range->first; i <= range->second; ++i) {
      const FuzzStep& s = steps[std::size_t(i)];
      values[0] = s.Heave;
      values[2] = s.Accel;
      values[3] = s.Pitch;
      values[7] = s.Speed;
      const auto q = PlotQuantities(values);
      series.T.push_back(s.T);
      series.SpeedKt.push_back(q[0]);
      series.HeaveFt.push_back(q[1]);
      series.PitchDeg.push_back(q[2]);
      series.AccelG.push_back(q[3]);
      spectraSeries.T.push_back(s.T);
      spectraSeries.HeaveFt.push_back(q[1]);
      spectraSeries.PitchDeg.push_back(q[2]);
      spectraSeries.AccelG.push_back(q[3]);
      spectraSeries.XbFt.push_back(double{s.Xb});
    }
    CheckCurves(curves, h.StepTimes, range->first, range->second, rangeT0, rangeT1, columns);
  }
  const std::size_t inRange = series.T.size();

  fuzz::OurErrorsOnly([&] { CheckStats(ComputeRunStats(series), inRange); });
  std::vector<std::string> shown;
  Messages messages;
  messages.AttachLog(&shown);
  fuzz::OurErrorsOnly([&] {
    CheckSpectra(SpectraOfSeries(std::move(spectraSeries), sea, "F.PTS", messages), inRange);
  });
  for (const std::string& text : shown) {
    fuzz::CheckText(text);
  }
  return 0;
}
