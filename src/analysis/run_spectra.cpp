// The spectra of a run over a time range and the statistics' spectral figures; see
// run_spectra.h.
#include "analysis/run_spectra.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include "analysis/fftw_plans.h"
#include "analysis/run_plots.h"
#include "analysis/wave_at_boat.h"
#include "analysis/weighting.h"
#include "core/errors.h"
#include "core/large_array.h"
#include "core/numbers.h"

namespace vrd {
namespace {

std::string Step(std::int64_t step) {
  return "step " + GroupThousands(static_cast<std::uint64_t>(std::max<std::int64_t>(step, 0)));
}

// Why a range whose times do not rise at every step has no spectrum: step i of the range is not
// later than the one before, or (times of astronomical size) the median interval is no number.
std::string NotRisingNote(const SpectraSeries& s) {
  const std::vector<double>& t = s.T;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] > t[i - 1]) {
      continue;
    }
    const std::string where = Step(s.FirstStep + std::int64_t(i));
    if (t[i] == t[i - 1]) {
      return "the time stands still at " + where + " (" + NoteSeconds(t[i]) +
             "): spectra need rising times";
    }
    return "the time runs backwards at " + where + " (from " + NoteSeconds(t[i - 1]) + " to " +
           NoteSeconds(t[i]) + "): spectra need rising times";
  }
  return "the steps' median interval is not a finite number: spectra need evenly spaced steps";
}

// x(t) on the grid, in place of x: the stored series goes as its samples arrive.
void ToGrid(std::span<const double> t, std::vector<double>& x, const UniformGrid& grid) {
  std::vector<double> samples(grid.Samples);
  GridSampler(t, x, grid).Take(samples);
  x = std::move(samples);
}

void Free(std::vector<double>& v) {
  std::vector<double>().swap(v);
}

SpectralFigures FiguresOf(const SeriesSpectrum& s) {
  return SpectralFigures{s.Moments.SignificantDoubleAmplitude, s.Moments.TzS, s.Moments.TpS};
}

}  // namespace

StepFiller SpectraSeriesFiller(SpectraSeries& s) {
  return StepSeriesFiller({&s.FirstStep,
                           &s.T,
                           {{StepQuantity::HeaveFt, &s.HeaveFt},
                            {StepQuantity::PitchDeg, &s.PitchDeg},
                            {StepQuantity::AccelG, &s.AccelG},
                            {StepQuantity::XbFt, &s.XbFt}}});
}

StepFiller CoursePositionFiller(SpectraSeries& s) {
  return StepSeriesFiller({&s.FirstStep, nullptr, {{StepQuantity::XbFt, &s.XbFt}}});
}

void TakeRunSeries(SpectraSeries& s, RunSeries&& series) {
  s.T = std::move(series.T);
  s.HeaveFt = std::move(series.HeaveFt);
  s.PitchDeg = std::move(series.PitchDeg);
  s.AccelG = std::move(series.AccelG);
  Free(series.SpeedKt);
}

SpectraSeries ReadSpectraSeries(const TimeHistory& h, double t0, double t1,
                                const std::atomic<bool>* cancel) {
  SpectraSeries s;
  if (const auto range = StepsInRange(h, t0, t1)) {
    const StepFiller stop{nullptr, [cancel](int, const StepBlock&) { ThrowIfCancelled(cancel); }};
    PassSteps(h, range->first, range->second, {stop, SpectraSeriesFiller(s)});
  }
  return s;
}

RangeSpectra SpectraOfSeries(SpectraSeries s, const SeaModel& sea, const std::string& file,
                             Messages& messages, const std::atomic<bool>* cancel) {
  RangeSpectra r;
  r.FirstStep = s.FirstStep;
  r.Steps = std::int64_t(s.T.size());
  if (s.T.size() < 2) {
    r.Samples = r.Steps;  // a step or none: too few for any spectrum, nothing to note
    return r;
  }
  // The statistics' grid: the median interval, the steps themselves when they keep to it,
  // refused when one long gap would make it far longer than the steps.
  const UniformGrid grid = UniformGridOf(s.T);
  if (grid.Refused) {
    messages.Report(file + ": a gap of " + NoteSeconds(grid.LargestGap) + " after " +
                    Step(s.FirstStep + std::int64_t(grid.LargestGapAfter)) +
                    ": spectra need evenly spaced steps");
    return r;
  }
  if (grid.Samples == 0) {
    messages.Report(file + ": " + NotRisingNote(s));
    return r;
  }
  r.Samples = std::int64_t(grid.Samples);
  r.Resampled = !grid.Even;
  if (r.Samples < kMinSpectrumSamples) {
    return r;
  }
  try {
    // The wave is the sea at each step's own time and place, the input the motions of that step
    // answered. On uneven steps it is brought to the grid with them, by the same interpolation:
    // the sea evaluated at the grid's times instead would keep the amplitude that the
    // interpolation takes from the motions between steps, and bias every response low.
    std::vector<double> wave = WaveAtBoat(sea, s.T, s.XbFt, messages);
    Free(s.XbFt);
    ThrowIfCancelled(cancel);
    if (!grid.Even) {
      for (std::vector<double>* x : {&s.HeaveFt, &s.PitchDeg, &s.AccelG, &wave}) {
        ToGrid(s.T, *x, grid);
      }
    }
    Free(s.T);
    ThrowIfCancelled(cancel);
    r.Spectra = ComputeRunSpectra(SpectraInput{grid.Dt, s.HeaveFt, s.PitchDeg, s.AccelG, wave});
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("Not enough memory for the spectra of the " +
                             GroupThousands(std::uint64_t(r.Steps)) + " steps of " + file);
  }
  return r;
}

RangeSpectra SpectraOfSeriesDroppingPlans(SpectraSeries s, const SeaModel& sea,
                                          const std::string& file, Messages& messages,
                                          const std::atomic<bool>* cancel) {
  try {
    RangeSpectra r = SpectraOfSeries(std::move(s), sea, file, messages, cancel);
    DropRealPlansAbove(kKeptSpectraPlanPoints);
    return r;
  } catch (...) {
    DropRealPlansAbove(kKeptSpectraPlanPoints);
    throw;
  }
}

RangeSpectra HistorySpectraOf(const TimeHistory& h, const SeaModel& sea, double t0, double t1,
                              Messages& messages, const std::atomic<bool>* cancel) {
  // The plans go when the pass fails too: an earlier range's may still be held.
  try {
    return SpectraOfSeriesDroppingPlans(ReadSpectraSeries(h, t0, t1, cancel), sea, h.Path.string(),
                                        messages, cancel);
  } catch (...) {
    DropRealPlansAbove(kKeptSpectraPlanPoints);
    throw;
  }
}

RangeSpectra RunSpectraOf(const LoadedRun& run, double t0, double t1, Messages& messages,
                          const std::atomic<bool>* cancel) {
  return HistorySpectraOf(run.History, run.Scene.Sea, t0, t1, messages, cancel);
}

std::optional<std::string> SpectraShortfall(const RangeSpectra& r) {
  if (r.Spectra || r.Steps == 0 || r.Samples == 0 || r.Samples >= kMinSpectrumSamples) {
    return std::nullopt;
  }
  return GroupThousands(std::uint64_t(r.Samples)) + (r.Samples == 1 ? " sample" : " samples") +
         " in the range: a spectrum needs at least " + std::to_string(kMinSpectrumSamples);
}

std::optional<std::string> NoSpectrumReason(const RangeSpectra& r, const std::string& file) {
  if (r.Spectra) {
    return std::nullopt;
  }
  if (r.Steps >= 2 && r.Samples == 0) {
    return "no spectrum of " + file + ": its steps in the range have no even interval";
  }
  return GroupThousands(std::uint64_t(r.Samples)) + " samples in the range of " + file +
         ": a spectrum needs at least " + std::to_string(kMinSpectrumSamples);
}

SpectralStats SpectralStatsReporting(const RangeSpectra& r, const std::string& file,
                                     Messages& messages) {
  if (const auto shortfall = SpectraShortfall(r)) {
    messages.Report(file + ": " + *shortfall + ": the spectral figures are empty");
  }
  return SpectralStatsOf(r);
}

SpectralStats SpectralStatsOf(const RangeSpectra& r) {
  SpectralStats s;
  if (r.Spectra) {
    s.Heave = FiguresOf(r.Spectra->Heave);
    s.Pitch = FiguresOf(r.Spectra->Pitch);
    s.Accel = FiguresOf(r.Spectra->Accel);
    s.Wave = FiguresOf(r.Spectra->Wave);
  }
  return s;
}

}  // namespace vrd
