// The arithmetic of playback: the smoothed track, the camera shift and the timer's choice of
// the next step; see playback.h.
#include "video/playback.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/errors.h"

namespace vrd {

namespace {

constexpr int kMinIntervalMs = 40;  // frames closer than this in display time are skipped

// Linear interpolation between (ta, va) and (tb, vb) at time t. Two steps at one time give
// the value of the first (no division by their zero distance).
double Interpolate(double ta, double va, double tb, double vb, double t) {
  const double span = tb - ta;
  return span != 0.0 ? va + (t - ta) / span * (vb - va) : va;
}

}  // namespace

std::vector<float> SmoothTrack(float W, TimeHistory& history, Messages& messages) {
  const int last = history.Header.LastStep;
  const std::vector<double>& t = history.StepTimes;  // s
  if (!history.File || last < 0 || t.size() != static_cast<std::size_t>(last) + 1) {
    throw InOutError(kReadBeyondEnd, history.Path.string());
  }
  const double window = W;            // s
  const double halfW = 0.5 * window;  // s
  const double t0 = history.Header.StartTime;
  const double tEnd = history.Header.EndTime;
  std::vector<float> track(t.size());  // ft

  // A run shorter than one window (or of one step) follows the actual positions.
  if (!(t0 + window <= tEnd) || last < 1) {
    ReadSteps(
        history, 0, last,
        [&](int jt, double, const float* v) {
          RequireFiniteStepValue(history, jt, "Values[6]", v[6]);
          track[static_cast<std::size_t>(jt)] = v[6];
        },
        messages);
    return track;
  }

  // j: the first step (from 1) at the middle of the first full window, m = t0 + W/2. The
  // search stops at the last step, whatever the stored times do.
  const double m = t0 + halfW;
  int j = 1;
  while (j < last && !(t[static_cast<std::size_t>(j)] >= m)) {
    ++j;
  }

  // One pass over the file: the positions up to j, the speed of every step.
  std::vector<float> speed(t.size());  // ft/s
  ReadSteps(
      history, 0, last,
      [&](int jt, double, const float* v) {
        if (jt <= j) {
          RequireFiniteStepValue(history, jt, "Values[6]", v[6]);
          track[static_cast<std::size_t>(jt)] = v[6];
        }
        RequireFiniteStepValue(history, jt, "Values[7]", v[7]);
        speed[static_cast<std::size_t>(jt)] = v[7];
      },
      messages);
  auto T = [&](int i) { return t[static_cast<std::size_t>(i)]; };
  auto V = [&](int i) { return static_cast<double>(speed[static_cast<std::size_t>(i)]); };

  // Trapezoids of the speed between whole steps, summed once: P[i] = integral from t_0 to
  // t_i, so that the steps e+1 .. n-1 of a window cost P[n-1] - P[e+1] and the smoothing
  // stays linear in the number of steps however many steps a window holds.
  std::vector<double> P(t.size());
  for (std::size_t i = 0; i + 1 < P.size(); ++i) {
    P[i + 1] = P[i] + 0.5 * (t[i + 1] - t[i]) * (speed[i] + static_cast<double>(speed[i + 1]));
  }
  auto Integral = [&](int i) { return P[static_cast<std::size_t>(i)]; };

  double X = track[static_cast<std::size_t>(j)];  // ft, running smoothed position
  double Vs = V(j);                               // ft/s, running smoothed speed
  int e = 0;                                      // lo lies in [t_e, t_(e+1)]
  int n = 0;                                      // hi lies in [t_(n-1), t_n]
  int endStart = last + 1;
  for (int q = j + 1; q <= last; ++q) {
    const double lo = T(q) - halfW;
    const double hi = T(q) + halfW;
    if (hi > tEnd) {
      endStart = q;
      break;
    }
    while (e + 1 < last && T(e + 1) < lo) {
      ++e;
    }
    while (n < last && T(n) < hi) {
      ++n;
    }
    if (n < e + 1) {
      n = e + 1;  // only for times that do not rise
    }
    // I = integral of the speed over [lo, hi], trapezoidal, with the speed at lo and hi
    // interpolated linearly between their neighbouring steps.
    const double vLo = Interpolate(T(e), V(e), T(e + 1), V(e + 1), lo);
    const double vHi = Interpolate(T(n - 1), V(n - 1), T(n), V(n), hi);
    double I = 0.0;
    if (n == e + 1) {
      I = (hi - lo) * 0.5 * (vLo + vHi);  // the window lies within one step interval
    } else {
      I = (T(e + 1) - lo) * 0.5 * (vLo + V(e + 1)) + (Integral(n - 1) - Integral(e + 1)) +
          (hi - T(n - 1)) * 0.5 * (V(n - 1) + vHi);
    }
    // V' = I / W;  X += (t_q - t_(q-1)) (V' + V) / 2
    const double Vn = I / window;
    X += 0.5 * (T(q) - T(q - 1)) * (Vn + Vs);
    track[static_cast<std::size_t>(q)] = ToSingle(X);
    Vs = Vn;
  }

  // From the first step whose window passes EndTime, the actual positions shifted to join the
  // smoothed track: d = X - x_q.
  if (endStart <= last) {
    double d = 0.0;
    ReadSteps(
        history, endStart, last,
        [&](int jt, double, const float* v) {
          RequireFiniteStepValue(history, jt, "Values[6]", v[6]);
          if (jt == endStart) {
            d = X - static_cast<double>(v[6]);
          }
          track[static_cast<std::size_t>(jt)] = ToSingle(v[6] + d);
        },
        messages);
  }
  return track;
}

StepChoice ChooseNextStep(int playbackJT, int lastStep, const std::vector<double>& stepTimes,
                          double lastFrameTime, float timeMultiplier) {
  // Never beyond the last step, nor beyond the table if it were shorter.
  const int end =
      static_cast<int>(std::min<long long>(lastStep, static_cast<long long>(stepTimes.size()) - 1));
  if (playbackJT >= end) {
    return StepChoice{true, lastStep, 0};
  }
  for (int jt = playbackJT + 1;; ++jt) {
    // d = round(1000 M (T_jt - T_last)) ms, ties to even; times that do not rise (or are
    // not numbers) give no d >= 40 and are skipped like close ones.
    const double d = std::nearbyint(1000.0 * static_cast<double>(timeMultiplier) *
                                    (stepTimes[static_cast<std::size_t>(jt)] - lastFrameTime));
    if (d >= kMinIntervalMs) {
      return StepChoice{false, jt, d < INT_MAX ? static_cast<int>(d) : INT_MAX};
    }
    if (jt >= end) {
      // The last step is always shown, however close it follows the frame before: after its
      // own time difference, or at once when the times do not rise there.
      return StepChoice{false, jt, d >= 1 ? static_cast<int>(d) : 1};
    }
  }
}

}  // namespace vrd
