// The smoothed track; see track.h.
#include "video/track.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "core/errors.h"
#include "core/large_array.h"

namespace vrd {

namespace {

constexpr int kPositionIndex = 6;  // Values[6], horizontal position, ft
constexpr int kSpeedIndex = 7;     // Values[7], boat speed, ft/s

// Linear interpolation between (ta, va) and (tb, vb) at time t. Two steps at one time give
// the value of the first (no division by their zero distance).
double Interpolate(double ta, double va, double tb, double vb, double t) {
  const double span = tb - ta;
  return span != 0.0 ? va + (t - ta) / span * (vb - va) : va;
}

// True when no full window fits the run: TrackX is then the actual positions.
bool FollowsPositions(const TimeHistory& h, double window, double tEnd) {
  return !(h.Header.StartTime + window <= tEnd) || h.Header.LastStep < 1;
}

// The filler; `positions` forces what it gathers, otherwise the header decides.
StepFiller MakeFiller(TrackInputs& in, float W, std::optional<bool> positions) {
  return StepFiller{
      [&in, W, positions](const TimeHistory& h, std::int64_t first, std::int64_t last, int parts) {
        in.Window = W;
        in.Positions = positions.value_or(FollowsPositions(h, W, h.Header.EndTime));
        in.Parts.assign(static_cast<std::size_t>(parts), TrackInputs::PartNotes{});
        // Only a pass over every step can feed the smoothing; any other leaves no inputs.
        in.Values.clear();
        if (first == 0 && last == h.Header.LastStep) {
          ResizeLarge(in.Values, static_cast<std::size_t>(last) + 1);
        }
      },
      [&in](int part, const StepBlock& b) {
        if (in.Values.empty()) {
          return;
        }
        TrackInputs::PartNotes& notes = in.Parts[static_cast<std::size_t>(part)];
        const int k = in.Positions ? kPositionIndex : kSpeedIndex;
        float* out = in.Values.data() + b.First;
        bool finite = true;
        for (std::size_t i = 0; i < b.Count; ++i) {
          out[i] = b.Value(i, k);
          finite &= std::isfinite(out[i]);
          const std::int64_t jt = b.First + static_cast<std::int64_t>(i);
          const std::int32_t stored = b.StoredJT(i);
          if (stored != jt) {
            notes.Jt.Note(stored, jt);
          }
        }
        if (!finite && notes.FirstBad < 0) {
          for (std::size_t i = 0; i < b.Count; ++i) {
            if (!std::isfinite(out[i])) {
              notes.FirstBad = b.First + static_cast<std::int64_t>(i);
              break;
            }
          }
        }
      }};
}

// The smoothed values of steps whose slot in TrackX still holds a speed that the window's
// trailing edge needs: kept here, in step order, until the edge has passed them. Holds the
// steps of about half a window (400 for steps 0.01 s apart), whatever the run's length.
class PendingTrack {
 public:
  explicit PendingTrack(std::vector<float>& track) : track_(track), ring_(1024) {}

  // The value of the next step (steps are pushed in order from 0).
  void Push(float x) {
    if (count_ == ring_.size()) {
      Grow();
    }
    ring_[Slot(first_ + static_cast<std::int64_t>(count_))] = x;
    ++count_;
  }
  // The values of the next steps, in order: copied into the ring in at most two runs (around
  // its end), not one step at a time.
  void Push(std::span<const float> xs) {
    while (count_ + xs.size() > ring_.size()) {
      Grow();
    }
    const std::size_t at = Slot(first_ + static_cast<std::int64_t>(count_));
    const std::size_t head = std::min(xs.size(), ring_.size() - at);
    std::copy_n(xs.begin(), head, ring_.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(xs.begin() + static_cast<std::ptrdiff_t>(head), xs.end(), ring_.begin());
    count_ += xs.size();
  }
  float Back() const { return ring_[Slot(first_ + static_cast<std::int64_t>(count_) - 1)]; }
  // Writes the values of the steps before `end` into the track, in at most two runs.
  void CommitBelow(std::int64_t end) {
    while (count_ > 0 && first_ < end) {
      const std::size_t from = Slot(first_);
      const auto wanted = static_cast<std::size_t>(
          std::min<std::int64_t>(end - first_, static_cast<std::int64_t>(count_)));
      const std::size_t n = std::min(wanted, ring_.size() - from);
      std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(from), n,
                  track_.begin() + static_cast<std::ptrdiff_t>(first_));
      first_ += static_cast<std::int64_t>(n);
      count_ -= n;
    }
  }
  void CommitAll() { CommitBelow(std::numeric_limits<std::int64_t>::max()); }

 private:
  // A step's slot: its index modulo the ring's size (a power of two).
  std::size_t Slot(std::int64_t i) const {
    return static_cast<std::size_t>(i) & (ring_.size() - 1);
  }
  void Grow() {
    std::vector<float> bigger(2 * ring_.size());
    for (std::size_t k = 0; k < count_; ++k) {
      const auto i = static_cast<std::size_t>(first_) + k;
      bigger[i & (bigger.size() - 1)] = ring_[Slot(static_cast<std::int64_t>(i))];
    }
    ring_ = std::move(bigger);
  }

  std::vector<float>& track_;
  std::vector<float> ring_;
  std::int64_t first_ = 0;  // the first step held
  std::size_t count_ = 0;
};

// P(i) = integral of the speed from t_0 to t_i by the trapezoidal rule,
//   P(i+1) = P(i) + (t_(i+1) - t_i) (v_i + v_(i+1)) / 2,
// walked forward one step at a time, so that each window's whole steps cost P(n-1) - P(e+1)
// without a table of P for every step. The same recurrence in the same order gives the same P
// wherever it is evaluated. The time and speed of step I are kept from the step before, so that
// a step reads one time and one speed.
struct PrefixIntegral {
  std::int64_t I = 0;  // the step P belongs to
  double P = 0;        // ft
  double TI = 0;       // s, t_I
  double VI = 0;       // ft/s, v_I

  template <typename Time, typename Speed>
  PrefixIntegral(const Time& T, const Speed& V) : TI(T(0)), VI(V(0)) {}

  template <typename Time, typename Speed>
  void Step(const Time& T, const Speed& V) {
    const double tNext = T(I + 1);
    const double vNext = V(I + 1);
    P = P + 0.5 * (tNext - TI) * (VI + vNext);
    ++I;
    TI = tNext;
    VI = vNext;
  }
  template <typename Time, typename Speed>
  void AdvanceTo(std::int64_t to, const Time& T, const Speed& V) {
    while (I < to) {
      Step(T, V);
    }
  }
};

std::string PathOf(const TimeHistory& h) {
  return h.Path.string();
}

}  // namespace

double TrackEndTime(const TimeHistory& history) {
  const double end = history.Header.EndTime;
  if (history.PromisedSteps > static_cast<std::int64_t>(history.StepTimes.size()) &&
      !history.StepTimes.empty()) {
    const double lastTime = history.StepTimes.back();
    if (!(end <= lastTime)) {
      return lastTime;  // the steps end before the header's end (or the header's is no number)
    }
  }
  return end;
}

StepFiller TrackFiller(TrackInputs& in, float W) {
  return MakeFiller(in, W, std::nullopt);
}

std::vector<float> FinishTrack(float W, const TimeHistory& history, TrackInputs&& in,
                               Messages& messages) {
  const std::int64_t last = history.Header.LastStep;
  const std::vector<double>& t = history.StepTimes;  // s
  if (!history.File || last < 0 || t.size() != static_cast<std::size_t>(last) + 1) {
    throw InOutError(kReadBeyondEnd, PathOf(history));
  }
  const double window = W;            // s
  const double halfW = 0.5 * window;  // s
  const double t0 = history.Header.StartTime;
  const double tEnd = TrackEndTime(history);
  const bool positions = FollowsPositions(history, window, tEnd);
  if (in.Values.size() != t.size() || in.Window != window || in.Positions != positions ||
      in.Parts.empty()) {
    // Not gathered for this history and window (or the held steps end before the header's
    // end and no window fits them after all): one more pass.
    in = TrackInputs{};
    PassSteps(history, 0, last, {MakeFiller(in, W, positions)});
  }

  JtMismatches jt;
  std::int64_t firstBad = -1;
  for (const TrackInputs::PartNotes& p : in.Parts) {
    jt.Append(p.Jt);
    if (firstBad < 0) {
      firstBad = p.FirstBad;  // parts are in step order: the first found is the earliest
    }
  }
  jt.Report(messages);
  std::vector<float> track = std::move(in.Values);  // ft/s per step, becoming ft per step
  in = TrackInputs{};
  auto badValue = [&](std::int64_t k, int index) {
    return InOutError(StepValueFault(static_cast<int>(k), "Values[" + std::to_string(index) + "]",
                                     track[static_cast<std::size_t>(k)]),
                      PathOf(history));
  };

  // A run shorter than one window (or of one step) follows the actual positions.
  if (positions) {
    if (firstBad >= 0) {
      throw badValue(firstBad, kPositionIndex);
    }
    return track;
  }

  // j: the first step (from 1) at the middle of the first full window, m = t0 + W/2. The
  // search stops at the last step, whatever the stored times do.
  const double m = t0 + halfW;
  std::int64_t j = 1;
  while (j < last && !(t[static_cast<std::size_t>(j)] >= m)) {
    ++j;
  }

  // Up to j the track is the actual positions: those steps are read again for them (the pass
  // has reported their index mismatches). A position that is not a number is reported before
  // a speed of a later step that is not one either.
  PendingTrack pending(track);
  std::int64_t badPosition = -1;
  float badPositionValue = 0;
  PassSteps(history, 0, j,
            {StepFiller{nullptr,
                        [&](int, const StepBlock& b) {
                          for (std::size_t i = 0; i < b.Count; ++i) {
                            const float x = b.Value(i, kPositionIndex);
                            if (!std::isfinite(x) && badPosition < 0) {
                              badPosition = b.First + static_cast<std::int64_t>(i);
                              badPositionValue = x;
                            }
                            pending.Push(x);
                          }
                        }}},
            1);
  if (badPosition >= 0 && (firstBad < 0 || badPosition <= firstBad)) {
    throw InOutError(StepValueFault(static_cast<int>(badPosition), "Values[6]", badPositionValue),
                     PathOf(history));
  }
  if (firstBad >= 0) {
    throw badValue(firstBad, kSpeedIndex);
  }

  // Through the arrays' own pointers, which no store of the loops below can move, so that they
  // stay in registers.
  const double* const times = t.data();
  const float* const speeds = track.data();
  auto T = [times](std::int64_t i) { return times[i]; };
  // The speed of a step whose slot the pending values have not yet overwritten (every step at
  // or after the window's trailing edge e).
  auto V = [speeds](std::int64_t i) { return static_cast<double>(speeds[i]); };

  // I / W: for a window that is a power of two (the viewer's 8 s) a product with 1/W, which is
  // exact and so the same number, without a division in every step.
  int exponent = 0;
  const bool powerOfTwo = std::frexp(window, &exponent) == 0.5;
  const double inverseWindow = 1.0 / window;

  double X = pending.Back();  // ft, running smoothed position (the position of step j)
  double Vs = V(j);           // ft/s, running smoothed speed
  std::int64_t e = 0;         // lo lies in [t_e, t_(e+1)]
  std::int64_t n = 0;         // hi lies in [t_(n-1), t_n]
  PrefixIntegral trailing(T, V);  // P(e+1)
  PrefixIntegral leading(T, V);   // P(n-1), from n = 1 on
  trailing.AdvanceTo(e + 1, T, V);
  std::int64_t endStart = last + 1;

  // The steps go in chunks, each in three loops: the window's edges and the prefix integrals
  // (two short dependency chains), the smoothed speeds (independent of each other, so the
  // divisions of the interpolations overlap), and the running position (one addition a step).
  // Every number is computed from the same operands in the same order as one loop over the steps
  // would, so TrackX is the same to the bit; split this way the processor keeps several steps in
  // flight instead of waiting on each step's longest chain.
  struct Edge {
    std::int64_t e;
    std::int64_t n;
    double lo;
    double hi;
    double pTrailing;  // P(e+1)
    double pLeading;   // P(n-1)
  };
  constexpr std::int64_t kChunk = 2048;
  std::vector<Edge> edges(static_cast<std::size_t>(kChunk));
  std::vector<double> smoothed(static_cast<std::size_t>(kChunk));  // V' of each step, ft/s
  std::vector<float> chunkX(static_cast<std::size_t>(kChunk));     // TrackX of each step, ft
  for (std::int64_t q0 = j + 1; q0 <= last;) {
    // Edges: up to the chunk's end, or the first step whose window passes the run's end.
    std::int64_t count = 0;
    for (std::int64_t q = q0; q <= last && count < kChunk; ++q, ++count) {
      const double lo = T(q) - halfW;
      const double hi = T(q) + halfW;
      if (hi > tEnd) {
        endStart = q;
        break;
      }
      // Both cursors move every step, never back, each prefix integral with its edge, so that
      // neither reads a slot that has already taken its smoothed value: every slot they read
      // lies at or after e.
      while (e + 1 < last && T(e + 1) < lo) {
        ++e;
        trailing.Step(T, V);
      }
      while (n < last && T(n) < hi) {
        ++n;
        leading.AdvanceTo(n - 1, T, V);
      }
      if (n < e + 1) {
        n = e + 1;  // only for times that do not rise
        leading.AdvanceTo(n - 1, T, V);
      }
      edges[static_cast<std::size_t>(count)] = Edge{e, n, lo, hi, trailing.P, leading.P};
    }

    // V' = I / W, with I = integral of the speed over [lo, hi], trapezoidal, the speed at lo and
    // hi interpolated linearly between their neighbouring steps.
    for (std::int64_t k = 0; k < count; ++k) {
      const Edge& g = edges[static_cast<std::size_t>(k)];
      const double vLo = Interpolate(T(g.e), V(g.e), T(g.e + 1), V(g.e + 1), g.lo);
      const double vHi = Interpolate(T(g.n - 1), V(g.n - 1), T(g.n), V(g.n), g.hi);
      double I = 0.0;
      if (g.n == g.e + 1) {
        I = (g.hi - g.lo) * 0.5 * (vLo + vHi);  // the window lies within one step interval
      } else {
        I = (T(g.e + 1) - g.lo) * 0.5 * (vLo + V(g.e + 1)) + (g.pLeading - g.pTrailing) +
            (g.hi - T(g.n - 1)) * 0.5 * (V(g.n - 1) + vHi);
      }
      smoothed[static_cast<std::size_t>(k)] = powerOfTwo ? I * inverseWindow : I / window;
    }

    // X += (t_q - t_(q-1)) (V' + V) / 2, in locals that stay in registers (X itself is
    // referred to after the loop), the singles kept in the chunk until all are known.
    double runX = X;
    double runV = Vs;
    bool finite = true;
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t q = q0 + k;
      const double Vn = smoothed[static_cast<std::size_t>(k)];
      runX += 0.5 * (T(q) - T(q - 1)) * (Vn + runV);
      runV = Vn;
      const auto x = static_cast<float>(runX);
      chunkX[static_cast<std::size_t>(k)] = x;
      finite &= std::isfinite(x);
    }
    if (!finite) {
      // Again up to the first position beyond a single's range, which raises its FloatError.
      double again = X;
      double v = Vs;
      for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t q = q0 + k;
        again += 0.5 * (T(q) - T(q - 1)) * (smoothed[static_cast<std::size_t>(k)] + v);
        v = smoothed[static_cast<std::size_t>(k)];
        ToSingle(again);
      }
    }
    X = runX;
    Vs = runV;
    pending.Push(std::span<const float>(chunkX.data(), static_cast<std::size_t>(count)));
    if (count > 0) {
      pending.CommitBelow(e);  // no speed before e is read again
    }
    if (endStart <= last || count < kChunk) {
      break;
    }
    q0 += count;
  }
  pending.CommitAll();

  // From the first step whose window passes the end, the actual positions shifted to join the
  // smoothed track: d = X - x_q. These steps are read again, with their index checks.
  if (endStart <= last) {
    double d = 0.0;
    ReadSteps(
        history, static_cast<int>(endStart), static_cast<int>(last),
        [&](int k, double, const float* v) {
          RequireFiniteStepValue(history, k, "Values[6]", v[6]);
          if (k == endStart) {
            d = X - static_cast<double>(v[6]);
          }
          track[static_cast<std::size_t>(k)] = ToSingle(v[6] + d);
        },
        messages);
  }
  return track;
}

std::vector<float> SmoothTrack(float W, const TimeHistory& history, Messages& messages) {
  const std::int64_t last = history.Header.LastStep;
  if (!history.File || last < 0 || history.StepTimes.size() != static_cast<std::size_t>(last) + 1) {
    throw InOutError(kReadBeyondEnd, PathOf(history));
  }
  TrackInputs in;
  PassSteps(history, 0, last, {TrackFiller(in, W)});
  return FinishTrack(W, history, std::move(in), messages);
}

}  // namespace vrd
