// The status bar; see status.h.
#include "viewer/status.h"

#include "core/numbers.h"
#include "core/text.h"
#include "viewer/multiplier.h"

namespace vrd {

// The three paces with names of their own are exact float comparisons, which 1, 2 and 0.5 meet
// because binary floats hold them exactly. Any other value is worded as a factor.
std::string MultiplierMeaning(float multiplier) {
  // The multiplier stretches the run's time: 2 shows one second of the run in two.
  if (multiplier == 1.0f) {
    return "real time";
  }
  if (multiplier == 2.0f) {
    return "half speed";
  }
  if (multiplier == 0.5f) {
    return "double speed";
  }
  if (multiplier > 1.0f) {
    return ShortestText(multiplier) + " times slower";
  }
  // Below 1 the reciprocal is the speed-up: 0.25 gives 1 / 0.25, "4 times faster".
  return ShortestText(1.0 / double{multiplier}) + " times faster";
}

std::string StatusText(const App& app) {
  if (!app.Shown.Any()) {
    return "No run loaded: File > Open (Ctrl+O) chooses one";
  }
  const StepRange& s = app.Steps;
  const float m = app.Video.TimeMultiplier;
  const std::string comparing =
      app.Shown.Comparing() ? "Comparing " + std::to_string(app.Shown.Stack.Size()) + " runs    "
                            : "";
  // Steps count from 0, so a HighJT of 99 reads "0..99 (100 steps)". The 1 is added after widening
  // to 64 bits, where the largest int cannot overflow.
  return comparing + (app.Video.Playing ? "Playing" : "Stopped") + "    time multiplier " +
         Trim(MultiplierText(m)) + ": " + MultiplierMeaning(m) + "    step " +
         GroupThousands(static_cast<std::uint64_t>(s.CurrentJT)) + " of 0.." +
         GroupThousands(static_cast<std::uint64_t>(s.HighJT)) + " (" +
         GroupThousands(static_cast<std::uint64_t>(s.HighJT) + 1) + " steps), " +
         FormatFixed(s.CurrentTime, 0, 6) + " s";
}

void ShowStatus(App& app) {
  app.P.Main().SetStatus(StatusText(app));
}

}  // namespace vrd
