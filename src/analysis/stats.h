// Seakeeping statistics of a run: the numbers a naval architect reads from a planing boat's time
// history. The series (speed, heave, pitch, vertical acceleration), the motion cycles of heave
// and pitch, the impacts with their A1/3, A1/10 and A1/100, and the crew's exposure to vibration
// (frequency-weighted RMS, VDV, MSDV and the time to the daily action and limit values).
// All in double from the stored singles, over the steps whose time lies in [T0, T1]. Every figure
// is a finite number or empty, never NaN or infinity; the memory taken beyond the series is
// bounded by a small multiple of the steps, whatever their times.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "files/history.h"

namespace vrd {

// The version of the figures' definitions. Raise it with every change that can alter a figure
// (a formula, a weighting, a rule of which steps count, a figure added or removed): figures kept
// from an earlier computation (the runs table's cache) are trusted only when they were computed
// by the same version.
inline constexpr int kStatsVersion = 1;

// Mean, population standard deviation and the extremes (first occurrence) of one series.
struct SeriesStats {
  double Mean = 0;
  double Std = 0;
  double Min = 0;
  double TMin = 0;  // s
  double Max = 0;
  double TMax = 0;  // s
};

// Cycles between successive up-crossings of the series' mean. A figure with nothing to average
// is empty.
struct CycleStats {
  std::int64_t N = 0;
  std::optional<double> MeanDoubleAmplitude;
  std::optional<double> SignificantDoubleAmplitude;  // mean of the highest floor(N/3)
  std::optional<double> MeanPeriod;                  // s
};

// One impact: a maximal run of steps at or above 0 g between steps below 0 g; its peak.
struct Impact {
  std::int64_t Step = 0;  // index of the peak's step in the history
  double T = 0;           // s
  double PeakG = 0;       // g
};

struct ImpactStats {
  std::int64_t N = 0;
  std::optional<double> PerMinute;  // 1/min; empty without a duration or rising times
  std::optional<double> MaxG;
  std::optional<double> A1_3G;    // mean of the highest floor(N/3) peaks
  std::optional<double> A1_10G;   // ... floor(N/10)
  std::optional<double> A1_100G;  // ... floor(N/100)
  std::vector<Impact> Peaks;      // every impact, in time order
};

// The daily exposure action and limit values of whole-body vibration, as VDV (m/s^1.75).
inline constexpr double kVdvActionValue = 9.1;
inline constexpr double kVdvLimitValue = 21.0;

// Whole-body vibration of the crew, vertical axis.
struct ExposureStats {
  std::optional<double> RmsWk;            // m/s^2, Wk-weighted
  std::optional<double> CrestFactor;      // max |a_w| / RMS
  std::optional<double> Vdv;              // m/s^1.75
  std::optional<double> Msdv;             // m/s^1.5, Wf-weighted
  std::optional<double> MinutesToAction;  // until VDV 9.1 m/s^1.75
  std::optional<double> MinutesToLimit;   // until VDV 21 m/s^1.75
};

struct RunStats {
  double T0 = 0;  // s, time of the first step in the range
  double T1 = 0;  // s, time of the last step in the range
  std::int64_t FirstStep = 0;
  std::int64_t Steps = 0;  // steps in the range
  SeriesStats SpeedKt;
  SeriesStats HeaveFt;
  SeriesStats PitchDeg;
  SeriesStats AccelG;
  CycleStats HeaveCycles;  // ft
  CycleStats PitchCycles;  // deg
  ImpactStats Impacts;
  ExposureStats Exposure;
  // Why figures that the range would have are empty, one line each without the file, e.g. "a gap
  // of 199,980 s after step 1,998: exposure figures need evenly spaced steps". The caller reports
  // them with the file (ReportStatsNotes).
  std::vector<std::string> Notes;
};

// The series of the steps in a time range, in their units (s, kt, ft, deg, g).
struct RunSeries {
  std::int64_t FirstStep = 0;
  std::vector<double> T;
  std::vector<double> SpeedKt;
  std::vector<double> HeaveFt;
  std::vector<double> PitchDeg;
  std::vector<double> AccelG;
};

// The first and last step of the open history whose time lies in [t0, t1]: times rise along a
// run, so a range reads every step between them. None when no step lies in the range.
std::optional<std::pair<std::int64_t, std::int64_t>> StepsInRange(const TimeHistory& h, double t0,
                                                                  double t1);

// StepsInRange for a range a user asked for (a command's --from and --to, a call's): a range
// that is reversed (t0 > t1), has a bound that is not a number, or holds no step raises
// std::invalid_argument naming `file` and the run's time span, e.g. "no step of D02SINE.VRD lies
// in the time range 50 s to 60 s: the run spans 0.000 s to 30.000 s". An infinite bound is an
// open end ("from 50 s", "up to 10 s").
std::pair<std::int64_t, std::int64_t> RequireStepsInRange(const TimeHistory& h, double t0,
                                                          double t1, const std::string& file);

// Reads the steps of the open history whose time lies in [t0, t1] in one pass. Raises
// std::runtime_error naming the file and the steps when the series does not fit in memory.
// A set `cancel` stops the pass at its next block with Cancelled.
RunSeries ReadRunSeries(const TimeHistory& h, double t0, double t1,
                        const std::atomic<bool>* cancel = nullptr);

// A quantity of a step in the unit the series take it in.
enum class StepQuantity {
  SpeedKt,   // Values[7] x 3600/6072
  HeaveFt,   // Values[0]
  PitchDeg,  // Values[3] x 180/pi
  AccelG,    // Values[2] / g
  XbFt,      // Values[6], the boat's position along its course
};

// Where a pass puts the series it reads: the first step's index, the step times (unless null) and a
// vector per quantity wanted.
struct StepSeriesColumns {
  std::int64_t* FirstStep = nullptr;
  std::vector<double>* T = nullptr;
  std::vector<std::pair<StepQuantity, std::vector<double>*>> Quantities;
};

// The filler that sets the series of the steps a pass reads into `columns` (which must outlive
// the pass), every vector as long as the pass, with large pages where the system offers them. A
// value that is not a number ends the pass with InOutError naming the step and the field, and
// std::runtime_error naming the file and the steps when the series does not fit in memory.
StepFiller StepSeriesFiller(StepSeriesColumns columns);

// StepSeriesFiller of the statistics' series (the series of a whole run, from the open's own
// pass); `s` must outlive the pass.
StepFiller RunSeriesFiller(RunSeries& s);

// The statistics of a series (pure; the series may be empty or a single step). Figures that need
// time differences (the cycles' mean periods, the impact rate, the exposure) are empty when the
// times do not rise at every step; the exposure is empty too when its evenly spaced series would
// hold more than MaxGridSamples(steps) samples (one long gap). Each such case adds one note.
// Raises std::runtime_error when memory runs out.
RunStats ComputeRunStats(const RunSeries& s);

// Reports every note of `s` as "<file>: <note>" (one message each).
void ReportStatsNotes(const RunStats& s, const std::string& file, Messages& messages);

// A time or a length of time in a note: whole seconds grouped in thousands from 100 s
// ("199,980 s"), to the millisecond below ("12.010 s"), and from 1e15 s on (a time written
// wrong) its shortest text ("1e+300 s"). The same in every locale.
std::string NoteSeconds(double v);

// A figure with `decimals` digits after the point as the statistics show it: never "-0.000" (a
// figure that rounds to zero has no sign), "-" for a value that is not finite.
std::string FixedFigure(double v, int decimals);

// The highest `count` impacts (all when fewer), highest first; equal peaks in time order.
std::vector<Impact> HighestImpacts(const ImpactStats& s, std::size_t count);

// The exceedance of the impact peaks: for the peaks sorted from the highest, the k-th of N
// (k = 1..N) with the fraction k / N of the peaks at or above it.
struct Exceedance {
  double PeakG = 0;
  double Probability = 0;
};
std::vector<Exceedance> PeakExceedance(const ImpactStats& s);

// The root mean square of the impact peaks (in any order), empty without impacts.
std::optional<double> PeakRms(std::span<const Impact> peaks);
inline std::optional<double> PeakRms(const ImpactStats& s) {
  return PeakRms(std::span<const Impact>(s.Peaks));
}

// P(X > x) of the Rayleigh distribution whose root mean square is `rms`: exp(-x^2 / rms^2)
// (the mean square of a Rayleigh variable is 2 sigma^2).
double RayleighExceedance(double x, double rms);

}  // namespace vrd
