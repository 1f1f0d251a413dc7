// Seakeeping statistics of a run; see stats.h.
#include "analysis/stats.h"

#include "analysis/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>

#include "analysis/run_plots.h"
#include "analysis/weighting.h"
#include "core/errors.h"
#include "core/large_array.h"
#include "core/numbers.h"
#include "sea/sea.h"

namespace vrd {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kSecondsPerMinute = 60.0;

// sum of f(i) for i = first .. first + count - 1 by pairwise summation: the two halves summed
// apart and then added, so that the rounding error grows as log(count) instead of count (a mean
// over ten million steps keeps its digits); runs of up to 128 terms are summed in a loop.
template <typename F>
double PairwiseSum(std::size_t first, std::size_t count, const F& f) {
  constexpr std::size_t kRun = 128;
  if (count <= kRun) {
    double sum = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      sum += f(i);
    }
    return sum;
  }
  const std::size_t half = count / 2;
  return PairwiseSum(first, half, f) + PairwiseSum(first + half, count - half, f);
}

double PairwiseSum(std::span<const double> v) {
  return PairwiseSum(0, v.size(), [&](std::size_t i) { return v[i]; });
}

// A number for a message: digits grouped in thousands, `decimals` after the point
// ("199,980", "12.500"), the same in every locale.
std::string Grouped(double v, int decimals) {
  const std::string fixed = FixedFigure(v, decimals);
  const bool negative = !fixed.empty() && fixed[0] == '-';
  const std::string digits = negative ? fixed.substr(1) : fixed;
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) {
      out += ',';
    }
    out += digits[i];
  }
  return out + digits.substr(point);
}

std::string Step(std::int64_t step) {
  return "step " + GroupThousands(static_cast<std::uint64_t>(std::max<std::int64_t>(step, 0)));
}

// Mean of the highest `count` values of v (count <= v.size()); empty when count is 0.
std::optional<double> MeanOfHighest(std::vector<double> v, std::size_t count) {
  if (count == 0 || count > v.size()) {
    return std::nullopt;
  }
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(count - 1), v.end(), std::greater<>());
  return PairwiseSum(std::span<const double>(v.data(), count)) / double(count);
}

SeriesStats StatsOf(std::span<const double> t, std::span<const double> x) {
  SeriesStats s;
  if (x.empty()) {
    return s;
  }
  std::size_t iMin = 0;
  std::size_t iMax = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] < x[iMin]) {
      iMin = i;
    }
    if (x[i] > x[iMax]) {
      iMax = i;
    }
  }
  // Deviations d_i = x_i - x_0 from the first value, in two passes:
  //   mean = x_0 + (1/n) sum d_i,   variance = (1/n) sum (d_i - dbar)^2,  dbar = (1/n) sum d_i.
  // A series far from zero loses no digits to cancellation, and a constant one has every d_i
  // exactly 0: its mean is its value and its deviation exactly 0.
  const double n = double(x.size());
  const double x0 = x[0];
  const double dbar = PairwiseSum(0, x.size(), [&](std::size_t i) { return x[i] - x0; }) / n;
  const double squares = PairwiseSum(0, x.size(), [&](std::size_t i) {
    const double e = (x[i] - x0) - dbar;
    return e * e;
  });
  s.Mean = x0 + dbar;
  s.Std = std::sqrt(squares / n);
  s.Min = x[iMin];
  s.TMin = t[iMin];
  s.Max = x[iMax];
  s.TMax = t[iMax];
  return s;
}

// `timesRise`: whether the periods, which need time differences, have a meaning.
CycleStats CyclesOf(std::span<const double> t, std::span<const double> x, double mean,
                    bool timesRise) {
  CycleStats c;
  std::vector<std::size_t> up;  // steps of the up-crossings of the mean
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    if (x[i] < mean && mean <= x[i + 1]) {
      up.push_back(i + 1);
    }
  }
  if (up.size() < 2) {
    return c;
  }
  std::vector<double> doubleAmplitudes;
  doubleAmplitudes.reserve(up.size() - 1);
  for (std::size_t k = 0; k + 1 < up.size(); ++k) {
    const auto first = x.begin() + std::ptrdiff_t(up[k]);
    const auto last = x.begin() + std::ptrdiff_t(up[k + 1]) + 1;
    const auto [lo, hi] = std::minmax_element(first, last);
    doubleAmplitudes.push_back(*hi - *lo);
  }
  c.N = std::int64_t(doubleAmplitudes.size());
  c.MeanDoubleAmplitude = PairwiseSum(doubleAmplitudes) / double(c.N);
  c.SignificantDoubleAmplitude = MeanOfHighest(doubleAmplitudes, doubleAmplitudes.size() / 3);
  if (timesRise) {
    c.MeanPeriod = (t[up.back()] - t[up.front()]) / double(c.N);
  }
  return c;
}

ImpactStats ImpactsOf(std::span<const double> t, std::span<const double> g, std::int64_t firstStep,
                      bool timesRise) {
  ImpactStats s;
  // A run of steps at or above 0 g counts only when closed on both sides by a step below 0 g:
  // one cut by the range's ends is not known whole.
  bool belowSeen = false;
  bool inRun = false;
  std::size_t peak = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i] >= 0) {
      if (!inRun) {
        inRun = true;
        peak = i;
      } else if (g[i] > g[peak]) {
        peak = i;
      }
    } else {
      if (inRun && belowSeen) {
        s.Peaks.push_back(Impact{firstStep + std::int64_t(peak), t[peak], g[peak]});
      }
      inRun = false;
      belowSeen = true;
    }
  }
  s.N = std::int64_t(s.Peaks.size());
  const double duration = t.empty() ? 0.0 : t.back() - t.front();
  if (timesRise && duration > 0) {
    s.PerMinute = double(s.N) / (duration / kSecondsPerMinute);
  }
  if (s.N == 0) {
    return s;
  }
  std::vector<double> peaks(s.Peaks.size());
  std::transform(s.Peaks.begin(), s.Peaks.end(), peaks.begin(),
                 [](const Impact& i) { return i.PeakG; });
  s.MaxG = *std::max_element(peaks.begin(), peaks.end());
  s.A1_3G = MeanOfHighest(peaks, peaks.size() / 3);
  s.A1_10G = MeanOfHighest(peaks, peaks.size() / 10);
  s.A1_100G = MeanOfHighest(peaks, peaks.size() / 100);
  return s;
}

// The sums of the weighted series that the exposure figures need, gathered block by block.
struct WeightedSums {
  double Squares = 0;  // sum a_w^2, (m/s^2)^2
  double Fourth = 0;   // sum a_w^4, (m/s^2)^4
  double Peak = 0;     // max |a_w|, m/s^2
};

// The exposure of acceleration g (in g) at rising times t; `notes` gets the reason when the
// series cannot be brought to even steps within MaxGridSamples.
ExposureStats ExposureOf(std::span<const double> t, std::span<const double> g,
                         std::int64_t firstStep, std::vector<std::string>& notes) {
  ExposureStats e;
  const UniformGrid grid = UniformGridOf(t);
  if (grid.Refused) {
    notes.push_back("a gap of " + NoteSeconds(grid.LargestGap) + " after " +
                    Step(firstStep + std::int64_t(grid.LargestGapAfter)) +
                    ": exposure figures need evenly spaced steps");
    return e;
  }
  if (grid.Samples < 2) {
    return e;
  }
  // a = g g0 (m/s^2), sampled on the grid as it is weighted: the evenly spaced series is never
  // held whole.
  GridSampler sampler(t, g, grid, kGravity * kMetresPerFoot);
  constexpr std::array kWeightings{Weighting::Wk, Weighting::Wf};
  std::array<WeightedSums, kWeightings.size()> sums{};
  WeighInBlocks(
      grid.Samples, grid.Dt, kWeightings, [&](std::span<double> out) { sampler.Take(out); },
      [&](std::size_t w, std::size_t, std::span<const double> y) {
        WeightedSums& s = sums[w];
        s.Squares += PairwiseSum(0, y.size(), [&](std::size_t i) { return y[i] * y[i]; });
        if (kWeightings[w] == Weighting::Wk) {
          s.Fourth += PairwiseSum(0, y.size(),
                                  [&](std::size_t i) { return (y[i] * y[i]) * (y[i] * y[i]); });
          for (const double v : y) {
            s.Peak = std::max(s.Peak, std::abs(v));
          }
        }
      });
  // RMS = (sum a_w^2 / n)^(1/2), VDV = (sum a_w^4 dt)^(1/4), MSDV = (sum a_f^2 dt)^(1/2).
  const WeightedSums& k = sums[0];
  const double rms = std::sqrt(k.Squares / double(grid.Samples));
  e.RmsWk = rms;
  if (rms > 0) {
    e.CrestFactor = k.Peak / rms;
  }
  const double vdv = std::pow(k.Fourth * grid.Dt, 0.25);
  e.Vdv = vdv;
  e.Msdv = std::sqrt(sums[1].Squares * grid.Dt);
  // VDV^4 grows in proportion to the time exposed: VDV(T) = VDV (T / duration)^(1/4), so the
  // dose value D is reached after duration (D / VDV)^4.
  const double duration = t.back() - t.front();
  if (vdv > 0 && duration > 0) {
    const auto minutesTo = [&](double dose) {
      const double r = dose / vdv;
      return duration * (r * r) * (r * r) / kSecondsPerMinute;
    };
    e.MinutesToAction = minutesTo(kVdvActionValue);
    e.MinutesToLimit = minutesTo(kVdvLimitValue);
  }
  return e;
}

// The first step (index in t) whose time is not above the one before, if any.
std::optional<std::size_t> FirstNotRising(std::span<const double> t) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (!(t[i] > t[i - 1])) {
      return i;
    }
  }
  return std::nullopt;
}

// Why the figures that need time differences are empty: step i of the series is not later than
// the one before.
std::string NotRisingNote(const RunSeries& s, std::size_t i) {
  const double before = s.T[i - 1];
  const double at = s.T[i];
  const std::string where = Step(s.FirstStep + std::int64_t(i));
  std::string what;
  if (at == before) {
    what = "the time stands still at " + where + " (" + NoteSeconds(at) + ")";
  } else if (at < before) {
    what = "the time runs backwards at " + where + " (from " + NoteSeconds(before) + " to " +
           NoteSeconds(at) + ")";
  } else {
    what = "the time does not rise at " + where;  // not a number
  }
  return what + ": cycle periods, the impact rate and exposure figures need rising times";
}

}  // namespace

StepFiller StepSeriesFiller(StepSeriesColumns columns) {
  // The stored values each quantity is made of, checked in the order of the record.
  std::vector<int> read;
  for (const auto& [quantity, v] : columns.Quantities) {
    switch (quantity) {
      case StepQuantity::SpeedKt:
        read.push_back(7);
        break;
      case StepQuantity::HeaveFt:
        read.push_back(0);
        break;
      case StepQuantity::PitchDeg:
        read.push_back(3);
        break;
      case StepQuantity::AccelG:
        read.push_back(2);
        break;
      case StepQuantity::XbFt:
        read.push_back(6);
        break;
    }
  }
  std::sort(read.begin(), read.end());
  auto c = std::make_shared<StepSeriesColumns>(std::move(columns));
  return StepFiller{
      [c](const TimeHistory& h, std::int64_t first, std::int64_t last, int) {
        const auto n = static_cast<std::size_t>(std::max<std::int64_t>(last - first + 1, 0));
        *c->FirstStep = first;
        try {
          // Large pages where the system offers them: a few page faults a series, not one
          // every 4 KiB.
          if (c->T != nullptr) {
            ResizeLarge(*c->T, n);
          }
          for (auto& [quantity, v] : c->Quantities) {
            ResizeLarge(*v, n);
          }
        } catch (const std::bad_alloc&) {
          throw std::runtime_error("Not enough memory for the " + GroupThousands(std::uint64_t(n)) +
                                   " steps of " + h.Path.string());
        }
      },
      [c, read](int, const StepBlock& b) {
        for (std::size_t i = 0; i < b.Count; ++i) {
          float values[kValuesPerStep] = {};
          for (const int k : read) {
            values[k] = b.Value(i, k);
            if (!std::isfinite(values[k])) {
              const auto jt = static_cast<int>(b.First + std::int64_t(i));
              throw InOutError(StepValueFault(jt, "Values[" + std::to_string(k) + "]", values[k]),
                               b.File());
            }
          }
          const auto at = static_cast<std::size_t>(b.First - *c->FirstStep) + i;
          if (c->T != nullptr) {
            (*c->T)[at] = b.T(i);
          }
          // As the plots take them (PlotQuantities), and x_b in ft.
          const auto q = PlotQuantities(values);
          for (auto& [quantity, v] : c->Quantities) {
            switch (quantity) {
              case StepQuantity::SpeedKt:
                (*v)[at] = q[0];
                break;
              case StepQuantity::HeaveFt:
                (*v)[at] = q[1];
                break;
              case StepQuantity::PitchDeg:
                (*v)[at] = q[2];
                break;
              case StepQuantity::AccelG:
                (*v)[at] = q[3];
                break;
              case StepQuantity::XbFt:
                (*v)[at] = double{values[6]};
                break;
            }
          }
        }
      }};
}

StepFiller RunSeriesFiller(RunSeries& s) {
  return StepSeriesFiller({&s.FirstStep,
                           &s.T,
                           {{StepQuantity::SpeedKt, &s.SpeedKt},
                            {StepQuantity::HeaveFt, &s.HeaveFt},
                            {StepQuantity::PitchDeg, &s.PitchDeg},
                            {StepQuantity::AccelG, &s.AccelG}}});
}

std::optional<std::pair<std::int64_t, std::int64_t>> StepsInRange(const TimeHistory& h, double t0,
                                                                  double t1) {
  const std::vector<double>& times = h.StepTimes;
  // Times increase along a run: the range is the steps from the first to the last in [t0, t1].
  const auto inRange = [&](double t) { return t >= t0 && t <= t1; };
  const auto firstIt = std::find_if(times.begin(), times.end(), inRange);
  if (firstIt == times.end()) {
    return std::nullopt;
  }
  const auto lastIt = std::find_if(times.rbegin(), times.rend(), inRange);
  const std::int64_t first = firstIt - times.begin();
  const std::int64_t last = std::int64_t(times.size()) - 1 - (lastIt - times.rbegin());
  return std::pair{first, last};
}

std::pair<std::int64_t, std::int64_t> RequireStepsInRange(const TimeHistory& h, double t0,
                                                          double t1, const std::string& file) {
  // The bounds as they were asked for (their shortest text), the run's span as the statistics
  // show times.
  const auto bound = [](double v) { return ShortestText(v) + " s"; };
  std::string range = "the time range ";
  if (std::isinf(t0) && t0 < 0 && std::isinf(t1) && t1 > 0) {
    range = "the whole run";
  } else if (std::isinf(t0) && t0 < 0) {
    range += "up to " + bound(t1);
  } else if (std::isinf(t1) && t1 > 0) {
    range += "from " + bound(t0);
  } else {
    range += bound(t0) + " to " + bound(t1);
  }
  const std::vector<double>& times = h.StepTimes;
  const std::string span = times.empty() ? "the run holds no step"
                                         : "the run spans " + NoteSeconds(times.front()) + " to " +
                                               NoteSeconds(times.back());
  if (std::isnan(t0) || std::isnan(t1)) {
    throw std::invalid_argument(range + " of " + file + " is not a range of times: " + span);
  }
  if (t0 > t1) {
    throw std::invalid_argument(range + " of " + file + " is reversed: " + span);
  }
  const auto steps = StepsInRange(h, t0, t1);
  if (!steps) {
    throw std::invalid_argument("no step of " + file + " lies in " + range + ": " + span);
  }
  return *steps;
}

RunSeries ReadRunSeries(const TimeHistory& h, double t0, double t1,
                        const std::atomic<bool>* cancel) {
  RunSeries s;
  if (const auto range = StepsInRange(h, t0, t1)) {
    const StepFiller stop{nullptr, [cancel](int, const StepBlock&) { ThrowIfCancelled(cancel); }};
    PassSteps(h, range->first, range->second, {stop, RunSeriesFiller(s)});
  }
  return s;
}

RunStats ComputeRunStats(const RunSeries& s) {
  RunStats r;
  r.FirstStep = s.FirstStep;
  r.Steps = std::int64_t(s.T.size());
  if (s.T.empty()) {
    return r;
  }
  r.T0 = s.T.front();
  r.T1 = s.T.back();
  try {
    // Periods, rates and the weighted series all divide by time differences: a time that stands
    // still or runs backwards leaves them without a meaning, the rest stands.
    const std::optional<std::size_t> still = FirstNotRising(s.T);
    if (still) {
      r.Notes.push_back(NotRisingNote(s, *still));
    }
    const bool timesRise = !still;
    // The exposure (the weighting of the series in blocks) on a thread of its own, beside the
    // rest.
    std::vector<std::string> exposureNotes;
    std::future<ExposureStats> exposure;
    if (timesRise) {
      exposure = std::async(std::launch::async, [&s, &exposureNotes] {
        return ExposureOf(s.T, s.AccelG, s.FirstStep, exposureNotes);
      });
    }
    r.SpeedKt = StatsOf(s.T, s.SpeedKt);
    r.HeaveFt = StatsOf(s.T, s.HeaveFt);
    r.PitchDeg = StatsOf(s.T, s.PitchDeg);
    r.AccelG = StatsOf(s.T, s.AccelG);
    r.HeaveCycles = CyclesOf(s.T, s.HeaveFt, r.HeaveFt.Mean, timesRise);
    r.PitchCycles = CyclesOf(s.T, s.PitchDeg, r.PitchDeg.Mean, timesRise);
    r.Impacts = ImpactsOf(s.T, s.AccelG, s.FirstStep, timesRise);
    if (exposure.valid()) {
      r.Exposure = exposure.get();
    }
    r.Notes.insert(r.Notes.end(), exposureNotes.begin(), exposureNotes.end());
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("Not enough memory for the statistics of " +
                             GroupThousands(std::uint64_t(r.Steps)) + " steps");
  }
  KeepFiguresFinite(r);
  return r;
}

void ReportStatsNotes(const RunStats& s, const std::string& file, Messages& messages) {
  for (const std::string& note : s.Notes) {
    std::string text = file;
    text.append(": ").append(note);
    messages.Report(text);
  }
}

std::string NoteSeconds(double v) {
  // From 1e15 s (thirty million years) on, whole seconds would be a row of digits that only the
  // binary rounding wrote: such a time was written wrong, and its shortest text says so plainly.
  constexpr double kAstronomical = 1e15;  // s
  if (!std::isfinite(v) || std::abs(v) >= kAstronomical) {
    return ShortestText(v) + " s";
  }
  return Grouped(v, std::abs(v) >= 100 ? 0 : 3) + " s";
}

std::string FixedFigure(double v, int decimals) {
  if (!std::isfinite(v)) {
    return "-";
  }
  std::string text = FormatFixed(v, 0, decimals);
  // "-0.000": a negative figure that rounds to zero is shown as zero.
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::vector<Impact> HighestImpacts(const ImpactStats& s, std::size_t count) {
  // Highest first, equal peaks by their step: the peaks come in time order, so this is the
  // order a stable sort gives, and as a total order it lets a partial sort pick the few highest
  // of a long run's hundred thousand without sorting them all.
  const auto higher = [](const Impact& a, const Impact& b) {
    return a.PeakG > b.PeakG || (a.PeakG == b.PeakG && a.Step < b.Step);
  };
  std::vector<Impact> highest(std::min(count, s.Peaks.size()));
  std::partial_sort_copy(s.Peaks.begin(), s.Peaks.end(), highest.begin(), highest.end(), higher);
  return highest;
}

std::vector<Exceedance> PeakExceedance(const ImpactStats& s) {
  std::vector<Exceedance> out(s.Peaks.size());
  std::transform(s.Peaks.begin(), s.Peaks.end(), out.begin(), [](const Impact& i) {
    return Exceedance{i.PeakG, 0.0};
  });
  std::sort(out.begin(), out.end(),
            [](const Exceedance& a, const Exceedance& b) { return a.PeakG > b.PeakG; });
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k].Probability = double(k + 1) / double(out.size());
  }
  return out;
}

std::optional<double> PeakRms(std::span<const Impact> peaks) {
  if (peaks.empty()) {
    return std::nullopt;
  }
  double squares = 0;
  for (const Impact& i : peaks) {
    squares += i.PeakG * i.PeakG;
  }
  return std::sqrt(squares / double(peaks.size()));
}

double RayleighExceedance(double x, double rms) {
  if (!(rms > 0) || x <= 0) {
    return 1.0;
  }
  return std::exp(-(x * x) / (rms * rms));
}

}  // namespace vrd
