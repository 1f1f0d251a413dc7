// The smoothed track the camera follows (TrackX): the boat's position integrated from its speed
// averaged over a moving window. Its inputs come from the open's one pass over the history
// (TrackFiller), and the smoothing then works in place in the array that becomes TrackX, so
// that a run of ten million steps needs no whole-run array beyond StepTimes and TrackX.
#pragma once

#include <cstdint>
#include <vector>

#include "core/messages.h"
#include "files/history.h"

namespace vrd {

// The smoothing window of the track the camera follows, s.
inline constexpr float kTrackWindow = 8.0f;

// What a pass over the steps gathers for the smoothing. `Values` holds, per step, the speed
// Values[7] (ft/s), or for a run that no window fits (EndTime - StartTime shorter than the
// window, or one step) the position Values[6] (ft); the smoothing turns it into TrackX in place.
struct TrackInputs {
  struct PartNotes {
    std::int64_t FirstBad = -1;  // first step whose stored value is not a number; -1: none
    JtMismatches Jt;             // step-index mismatches met, as ReadStep reports them
  };
  std::vector<float> Values;     // ft/s per step (or ft per step when Positions)
  bool Positions = false;        // Values holds positions
  double Window = 0;             // s, the window the pass was set up for
  std::vector<PartNotes> Parts;  // per part of the pass, in step order
};

// The filler that gathers `in` during a pass over all steps of a history, for a window of W s.
StepFiller TrackFiller(TrackInputs& in, float W);

// TrackX from the inputs a pass over all steps gathered (`in` is consumed: its Values become
// the result). Reports the step-index mismatches the pass met, reads again only the steps up
// to the first full window and those after the last one (for their positions), and needs
// memory only for the steps one window spans. Throws InOutError for a value it uses that is not
// a number (StepValueFault), FloatError when the smoothed position overflows. Inputs that were
// not gathered from this history for this window are gathered again first.
std::vector<float> FinishTrack(float W, const TimeHistory& history, TrackInputs&& in,
                               Messages& messages);

// The smoothed horizontal position of the boat for every step (ft), with a moving-average
// window of W seconds, for a history that is already open: one pass over its steps, then
// FinishTrack. Linear in the number of steps; its searches stop at LastStep whatever the stored
// times do. Throws InOutError when no history is open, and as FinishTrack.
std::vector<float> SmoothTrack(float W, const TimeHistory& history, Messages& messages);

// The time the smoothing takes as the run's end: EndTime of the header, or for a history that
// holds fewer steps than its header promises, the time of the last step it holds when that is
// earlier, so that no window reaches past the steps there are.
double TrackEndTime(const TimeHistory& history);

}  // namespace vrd
