// The spectra of a run over a time range, as every view of them computes them (vrdtool, the
// statistics' "Spectral" group, the case book, the plots window): the motions and the boat's
// course position read in one pass, brought to even steps as the statistics bring them, the
// wave at the boat from the run's own sea, then the Welch estimates of spectra.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/spectra.h"
#include "analysis/stats.h"
#include "core/messages.h"
#include "files/history.h"
#include "run/run.h"
#include "sea/sea.h"

namespace vrd {

// The series of the steps in a time range that the spectra are made of, in their units.
struct SpectraSeries {
  std::int64_t FirstStep = 0;    // index in the history of the range's first step
  std::vector<double> T;         // s
  std::vector<double> HeaveFt;   // ft, Values[0]
  std::vector<double> PitchDeg;  // deg, Values[3] x 180/pi
  std::vector<double> AccelG;    // g, Values[2] / 32.18
  std::vector<double> XbFt;      // ft, Values[6], the boat's position along its course
};

// The filler that sets the series of the steps a pass reads; `s` must outlive the pass. A value
// that is not a number ends the pass with InOutError naming the step and the field, and
// std::runtime_error naming the file and the steps when the series does not fit in memory.
StepFiller SpectraSeriesFiller(SpectraSeries& s);

// The filler that sets only the course positions XbFt (and FirstStep) of `s`, for a pass that
// fills the statistics' series of the same steps too (RunSeriesFiller): the time, heave, pitch
// and acceleration are the same numbers in both, so one pass and one copy of them serve the
// statistics and then, moved over by TakeRunSeries, the spectra. A course position that is not
// a number ends the pass as SpectraSeriesFiller's does.
StepFiller CoursePositionFiller(SpectraSeries& s);

// Moves the time, heave, pitch and acceleration of `series` into `s`, whose course positions a
// CoursePositionFiller read in the same pass; the speed is let go.
void TakeRunSeries(SpectraSeries& s, RunSeries&& series);

// Reads the steps of the open history whose time lies in [t0, t1] (as ReadRunSeries selects
// them) in one pass. Throws as the filler does; a set `cancel` stops the pass at its next block
// with Cancelled.
SpectraSeries ReadSpectraSeries(const TimeHistory& h, double t0, double t1,
                                const std::atomic<bool>* cancel = nullptr);

// Plans of more points than this are dropped after a job: a long run's transforms leave no
// tables behind, while the segment lengths of the usual ranges stay planned.
inline constexpr std::size_t kKeptSpectraPlanPoints = 4096;

// The spectra of a range, or how far the range got towards them.
struct RangeSpectra {
  std::int64_t FirstStep = 0;         // index in the history of the range's first step
  std::int64_t Steps = 0;             // steps in the range
  std::int64_t Samples = 0;           // evenly spaced samples: the steps, or the steps resampled at
                                      // their median interval; 0 when the steps have no such grid
  bool Resampled = false;             // the steps were uneven and were interpolated
  std::optional<RunSpectra> Spectra;  // none without a grid or below kMinSpectrumSamples samples
};

// The spectra of the series `s` of a run in the sea `sea`. The steps are brought to the
// statistics' grid (UniformGridOf: their median interval, interpolated when uneven, refused
// beyond MaxGridSamples); times that do not rise at every step, or a gap that would make the grid
// too long, give no spectrum and one message "<file>: <why>". The wave at the boat is the sea at
// each step's own time and course position (WaveAtBoat, whose messages reach `messages` too),
// brought to the grid with the motions. Fewer than kMinSpectrumSamples samples: no spectrum and
// no message (the caller says so, with Samples). The series is consumed, so that its memory goes
// as the grid's arrives: the memory taken is at most about 12 doubles a step (a grid twice as
// long as the steps). Throws what
// WaveAtBoat and ComputeRunSpectra throw, std::runtime_error when memory runs out; a set
// `cancel` stops it between its stages (the grid, the wave, the estimates) with Cancelled.
RangeSpectra SpectraOfSeries(SpectraSeries s, const SeaModel& sea, const std::string& file,
                             Messages& messages, const std::atomic<bool>* cancel = nullptr);

// SpectraOfSeries, with the plans of more than kKeptSpectraPlanPoints points dropped afterwards
// (when it throws too).
RangeSpectra SpectraOfSeriesDroppingPlans(SpectraSeries s, const SeaModel& sea,
                                          const std::string& file, Messages& messages,
                                          const std::atomic<bool>* cancel = nullptr);

// The spectra of the steps of an open history whose time lies in [t0, t1], in the sea `sea`:
// one pass (ReadSpectraSeries), then SpectraOfSeries naming the history's file; the plans of
// more than kKeptSpectraPlanPoints points are dropped afterwards. `cancel` as for
// SpectraOfSeries.
RangeSpectra HistorySpectraOf(const TimeHistory& h, const SeaModel& sea, double t0, double t1,
                              Messages& messages, const std::atomic<bool>* cancel = nullptr);

// The spectra of a loaded run over [t0, t1], in the run's own sea: HistorySpectraOf of its
// history. Safe to call on a worker thread while the run is shown (with a `messages` of the
// worker's own, reported on the user's thread afterwards).
RangeSpectra RunSpectraOf(const LoadedRun& run, double t0, double t1, Messages& messages,
                          const std::atomic<bool>* cancel = nullptr);

// Why a range that holds steps has no spectrum for want of samples, without the file: "40
// samples in the range: a spectrum needs at least 64". Nothing for a range with a spectrum, without
// steps, or without a grid (SpectraOfSeries has said why).
std::optional<std::string> SpectraShortfall(const RangeSpectra& r);

// Why the range of `file` that `r` describes has no spectrum, on one line naming the file: "no
// spectrum of FILE: its steps in the range have no even interval" (a message before it said
// why) or "40 samples in the range of FILE: a spectrum needs at least 64". Nothing when it has
// one.
std::optional<std::string> NoSpectrumReason(const RangeSpectra& r, const std::string& file);

// The spectral figures of one series of unit u, as the statistics show them.
struct SpectralFigures {
  double SignificantDoubleAmplitude = 0;  // u, 4 sqrt(m0)
  std::optional<double> TzS;              // s, mean zero-crossing period of encounter
  std::optional<double> TpS;              // s, peak period of encounter
};

// The spectral figures beside the statistics: each series', empty without a spectrum (and the
// wave's without the run's sea).
struct SpectralStats {
  std::optional<SpectralFigures> Heave;  // ft
  std::optional<SpectralFigures> Pitch;  // deg
  std::optional<SpectralFigures> Accel;  // g
  std::optional<SpectralFigures> Wave;   // ft
};

SpectralStats SpectralStatsOf(const RangeSpectra& r);

// SpectralStatsOf `r`, having reported "<file>: <shortfall>: the spectral figures are empty"
// when the range holds too few samples for a spectrum (SpectraShortfall).
SpectralStats SpectralStatsReporting(const RangeSpectra& r, const std::string& file,
                                     Messages& messages);

}  // namespace vrd
