// Track smoothing: runs shorter than the window, steady and accelerating boats, a surging
// boat against the analytic moving average, the end part, and time tables that do not rise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "video/track.h"

namespace vrd {
namespace {

// A history of n steps at times time(i), boat at position(t) with speed(t), smoothed with an
// 8 s window.
struct Track {
  test::TempDir dir;
  TimeHistory history;
  Messages messages;
  std::vector<test::Step> steps;
  std::vector<float> x;  // Values[6] as stored

  Track(int n, const std::function<double(int)>& time,
        const std::function<double(double)>& position, const std::function<double(double)>& speed) {
    for (int i = 0; i < n; ++i) {
      const double t = time(i);
      std::vector<float> v(12, 0.0f);
      v[6] = static_cast<float>(position(t));
      v[7] = static_cast<float>(speed(t));
      x.push_back(v[6]);
      steps.push_back(test::Step{i, t, v});
    }
  }
  std::vector<float> Smooth(double start, double end) {
    const auto last = static_cast<int>(steps.size()) - 1;
    test::WriteHistory(dir / "R.PTS", test::MakeHeader(last, 11, start, end), steps);
    EXPECT_EQ(OpenHistory(history, (dir / "R").string(), messages), OpenResult::Opened);
    return SmoothTrack(8.0f, history, messages);
  }
};

double Hundredths(int i) {
  return i * 0.01;
}

TEST(SmoothTrack, RunShorterThanTheWindowFollowsThePositions) {
  for (int n : {1, 2, 750}) {  // up to 7.49 s
    SCOPED_TRACE(n);
    Track run(
        n, Hundredths, [](double t) { return 3 * t * t + 5; }, [](double t) { return 6 * t; });
    EXPECT_EQ(run.Smooth(0, Hundredths(n - 1)), run.x);
  }
  // One step is too few for a window, whatever the header says of the run's end.
  Track one(
      1, Hundredths, [](double) { return 7.0; }, [](double) { return 1.0; });
  EXPECT_EQ(one.Smooth(0, 30), one.x);
}

TEST(SmoothTrack, SteadyOrUniformlyAcceleratingBoatKeepsItsTrack) {
  // The average of a linearly changing speed over a centred window is the speed at its middle,
  // and the trapezoidal rule integrates it exactly: the track is the actual one while full
  // windows fit (to t = 16.00). The end part joins at the last smoothed position, so from
  // step 1601 on it lags the actual positions by the last step's advance.
  struct Case {
    const char* name;
    std::function<double(double)> position, speed;
  };
  const Case cases[] = {
      {"steady 20 ft/s", [](double t) { return 20 * t; }, [](double) { return 20.0; }},
      {"accelerating 1.5 ft/s2", [](double t) { return 10 + 4 * t + 0.75 * t * t; },
       [](double t) { return 4 + 1.5 * t; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Track run(2001, Hundredths, c.position, c.speed);
    const auto track = run.Smooth(0, 20);
    ASSERT_EQ(track.size(), 2001u);
    for (std::size_t i = 0; i <= 1600; ++i) {
      ASSERT_NEAR(track[i], run.x[i], 2e-3) << i;
    }
    const double lag = static_cast<double>(run.x[1601]) - run.x[1600];
    for (std::size_t i = 1601; i <= 2000; ++i) {
      ASSERT_NEAR(track[i], run.x[i] - lag, 2e-3) << i;
    }
  }
}

TEST(SmoothTrack, SurgingBoatFollowsTheMovingAverage) {
  // v(t) = 20 + 2 sin(w (t - 4)), w = pi/8. Its 8 s average is 20 + 2 (2/pi) sin(w (t - 4)),
  // equal to v at t = 4, the first window's middle, so from there
  //   X(t) = x(4) + 20 (t - 4) + (4 / (pi w)) (1 - cos(w (t - 4))).
  const double w = std::numbers::pi / 8;
  auto position = [w](double t) { return 20 * t - (2 / w) * std::cos(w * (t - 4)); };
  auto speed = [w](double t) { return 20 + 2 * std::sin(w * (t - 4)); };
  Track run(2001, Hundredths, position, speed);
  const auto track = run.Smooth(0, 20);
  const int j = 400;  // t = 4.00
  for (int i = 0; i <= j; ++i) {
    ASSERT_EQ(track[i], run.x[i]) << i;
  }
  auto smoothed = [&](double t) {
    return run.x[j] + 20 * (t - 4) + 4 / (std::numbers::pi * w) * (1 - std::cos(w * (t - 4)));
  };
  // Full windows fit up to t = 16.00 (step 1600).
  for (int i = j; i <= 1600; i += 7) {
    ASSERT_NEAR(track[i], smoothed(Hundredths(i)), 2e-3) << i;
  }
  // Step 1601 starts the end part at the last smoothed position; the rest keeps its distance
  // from the actual positions.
  EXPECT_EQ(track[1601], track[1600]);
  const double d = static_cast<double>(track[1601]) - run.x[1601];
  for (int i = 1601; i <= 2000; ++i) {
    ASSERT_NEAR(track[i] - run.x[i], d, 1e-4) << i;
  }
}

TEST(SmoothTrack, TimesThatDoNotRiseStayWithinTheTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<double(int)> time;
    double end;
  };
  const Case cases[] = {
      {"all at 0", [](int) { return 0.0; }, 20},
      {"falling", [](int i) { return 20 - i * 0.01; }, 20},
      {"each time twice", [](int i) { return std::floor(i * 0.5) * 0.02; }, 20},
      {"end far beyond the last step", Hundredths, 1e9},
      {"end not a number", Hundredths, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Track run(
        2001, c.time, [](double t) { return 20 * t; }, [](double) { return 20.0; });
    const auto track = run.Smooth(0, c.end);
    ASSERT_EQ(track.size(), 2001u);
    for (float v : track) {
      ASSERT_TRUE(std::isfinite(v));
    }
  }
  // No step reaches the middle of the first window: the track is the positions.
  Track flat(
      300, [](int) { return 1.0; }, [](double) { return 5.0; }, [](double) { return 0.0; });
  EXPECT_EQ(flat.Smooth(0, 20), flat.x);
}

// The smoothing as it was written before the one-pass open, with a whole-run array of speeds
// and of the speed's integral P: the reference the in-place smoothing must match bit for bit.
std::vector<float> TwoArrayTrack(float W, TimeHistory& history, Messages& messages) {
  const int last = history.Header.LastStep;
  const std::vector<double>& t = history.StepTimes;
  std::vector<float> x(t.size()), speed(t.size());
  ReadSteps(
      history, 0, last,
      [&](int jt, double, const float* v) {
        x[static_cast<std::size_t>(jt)] = v[6];
        speed[static_cast<std::size_t>(jt)] = v[7];
      },
      messages);
  const double window = W, halfW = 0.5 * window;
  const double t0 = history.Header.StartTime, tEnd = TrackEndTime(history);
  if (!(t0 + window <= tEnd) || last < 1) {
    return x;
  }
  auto T = [&](int i) { return t[static_cast<std::size_t>(i)]; };
  auto V = [&](int i) { return static_cast<double>(speed[static_cast<std::size_t>(i)]); };
  auto Lerp = [](double ta, double va, double tb, double vb, double tt) {
    const double span = tb - ta;
    return span != 0.0 ? va + (tt - ta) / span * (vb - va) : va;
  };
  int j = 1;
  while (j < last && !(T(j) >= t0 + halfW)) {
    ++j;
  }
  std::vector<float> track(x.begin(), x.begin() + j + 1);
  track.resize(t.size());
  std::vector<double> P(t.size());
  for (std::size_t i = 0; i + 1 < P.size(); ++i) {
    P[i + 1] = P[i] + 0.5 * (t[i + 1] - t[i]) * (speed[i] + static_cast<double>(speed[i + 1]));
  }
  double X = track[static_cast<std::size_t>(j)], Vs = V(j);
  int e = 0, n = 0, q = j + 1;
  for (; q <= last; ++q) {
    const double lo = T(q) - halfW, hi = T(q) + halfW;
    if (hi > tEnd) {
      break;
    }
    while (e + 1 < last && T(e + 1) < lo) {
      ++e;
    }
    while (n < last && T(n) < hi) {
      ++n;
    }
    n = std::max(n, e + 1);
    const double vLo = Lerp(T(e), V(e), T(e + 1), V(e + 1), lo);
    const double vHi = Lerp(T(n - 1), V(n - 1), T(n), V(n), hi);
    const double I =
        n == e + 1 ? (hi - lo) * 0.5 * (vLo + vHi)
                   : (T(e + 1) - lo) * 0.5 * (vLo + V(e + 1)) +
                         (P[static_cast<std::size_t>(n) - 1] - P[static_cast<std::size_t>(e) + 1]) +
                         (hi - T(n - 1)) * 0.5 * (V(n - 1) + vHi);
    const double Vn = I / window;
    X += 0.5 * (T(q) - T(q - 1)) * (Vn + Vs);
    track[static_cast<std::size_t>(q)] = static_cast<float>(X);
    Vs = Vn;
  }
  const double d = q <= last ? X - static_cast<double>(x[static_cast<std::size_t>(q)]) : 0.0;
  for (int k = q; k <= last; ++k) {
    track[static_cast<std::size_t>(k)] = static_cast<float>(x[static_cast<std::size_t>(k)] + d);
  }
  return track;
}

// The open's one pass (over 1, 2 or 3 parts) and the in-place smoothing give the StepTimes and
// TrackX of the reference, bit for bit, on surging, irregular, short and disordered runs.
TEST(SmoothTrack, OnePassOpenMatchesTheTwoArrayReference) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double w = std::numbers::pi / 8;
  auto surge = [w](double t) { return 20 + 2 * std::sin(w * (t - 4)); };
  auto surgeX = [w](double t) { return 20 * t - (2 / w) * std::cos(w * (t - 4)); };
  // Times 0.01 s apart give the same dt for every step; these give a different one each.
  auto irregular = [](int i) { return i * 0.01 + 0.004 * std::sin(i * 1.7); };
  struct Case {
    const char* name;
    int n;
    std::function<double(int)> time;
    double end;  // header EndTime; NaN: the last step's time
  };
  const Case cases[] = {
      {"surging", 3001, Hundredths, nan},
      {"irregular steps", 3001, irregular, nan},
      {"short run", 700, Hundredths, nan},
      {"all at 0", 2001, [](int) { return 0.0; }, 20},
      {"falling", 2001, [](int i) { return 20 - i * 0.01; }, 20},
      {"each time twice", 2001, [](int i) { return std::floor(i * 0.5) * 0.02; }, 20},
      {"jumping back", 2001, [](int i) { return i < 900 ? i * 0.01 : i * 0.01 - 4; }, 20},
      {"end far beyond the last step", 2001, Hundredths, 1e9},
      {"end not a number", 2001, Hundredths, std::nan("1")},
      {"long window of many steps", 20001, [](int i) { return i * 0.001; }, nan},
      // Many of the smoothing's chunks of steps.
      {"long irregular run", 100001, irregular, nan},
      {"long run, end far beyond its last step", 70001, Hundredths, 1e9},
      {"long run jumping back", 70001, [](int i) { return i < 40000 ? i * 0.01 : i * 0.01 - 4; },
       700},
  };
  for (const Case& c : cases) {
    Track run(c.n, c.time, surgeX, surge);
    const double end =
        std::isnan(c.end) && c.name != std::string("end not a number") ? run.steps.back().t : c.end;
    test::WriteHistory(run.dir / "R.PTS", test::MakeHeader(c.n - 1, 11, 0, end), run.steps);
    TimeHistory reference;
    ASSERT_EQ(OpenHistory(reference, (run.dir / "R").string(), run.messages), OpenResult::Opened);
    const std::vector<float> expected = TwoArrayTrack(8.0f, reference, run.messages);
    for (const int parts : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(parts) + " parts");
      TimeHistory h;
      TrackInputs inputs;
      ASSERT_EQ(OpenHistory(h, (run.dir / "R").string(), run.messages, {TrackFiller(inputs, 8.0f)},
                            parts),
                OpenResult::Opened);
      EXPECT_EQ(h.StepTimes, reference.StepTimes);
      EXPECT_EQ(FinishTrack(8.0f, h, std::move(inputs), run.messages), expected);
    }
    EXPECT_EQ(SmoothTrack(8.0f, reference, run.messages), expected);
  }
}

// A history cut short (a run still being computed) is smoothed as the run of the steps it
// holds: its windows end at its last step, not at the header's EndTime.
TEST(SmoothTrack, ShortHistoryEndsAtItsLastStep) {
  const double w = std::numbers::pi / 8;
  Track run(
      3001, Hundredths, [w](double t) { return 20 * t - (2 / w) * std::cos(w * (t - 4)); },
      [w](double t) { return 20 + 2 * std::sin(w * (t - 4)); });
  // The whole run promised to 30 s; the file holds the steps to 17.5 s.
  const std::vector<test::Step> held(run.steps.begin(), run.steps.begin() + 1751);
  test::WriteHistory(run.dir / "CUT.PTS", test::MakeHeader(3000, 11, 0, 30), held);
  test::WriteHistory(run.dir / "WHOLE.PTS", test::MakeHeader(1750, 11, 0, 17.5), held);
  TimeHistory cut, whole;
  TrackInputs inputs;
  ASSERT_EQ(OpenHistory(cut, (run.dir / "CUT").string(), run.messages, {TrackFiller(inputs, 8.0f)}),
            OpenResult::Opened);
  ASSERT_EQ(OpenHistory(whole, (run.dir / "WHOLE").string(), run.messages), OpenResult::Opened);
  EXPECT_EQ(TrackEndTime(cut), 17.5);
  EXPECT_EQ(inputs.Values.size(), 1751u);  // nothing for the steps the file does not hold
  const auto track = FinishTrack(8.0f, cut, std::move(inputs), run.messages);
  EXPECT_EQ(track, SmoothTrack(8.0f, whole, run.messages));
  // Cut within the first window: the positions, as for any run shorter than the window.
  test::WriteHistory(run.dir / "EARLY.PTS", test::MakeHeader(3000, 11, 0, 30),
                     std::vector<test::Step>(run.steps.begin(), run.steps.begin() + 500));
  TimeHistory early;
  TrackInputs earlyInputs;
  ASSERT_EQ(OpenHistory(early, (run.dir / "EARLY").string(), run.messages,
                        {TrackFiller(earlyInputs, 8.0f)}),
            OpenResult::Opened);
  EXPECT_EQ(FinishTrack(8.0f, early, std::move(earlyInputs), run.messages),
            std::vector<float>(run.x.begin(), run.x.begin() + 500));
}

}  // namespace
}  // namespace vrd
