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
#include "video/playback.h"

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

}  // namespace
}  // namespace vrd
