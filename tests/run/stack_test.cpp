// Runs stacked on one time line: the union of their step times, the step each run shows at a
// time of it (its first before it starts, its last once it has ended), the frames of a step and
// a playback through the union, which for a run alone is the playback of the run itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "run/run.h"
#include "run/stack.h"
#include "support/fixtures.h"
#include "video/playback.h"

namespace vrd {
namespace {

TEST(UnionTimes, EveryTimeOfAnyRunOnceRising) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<std::vector<double>> runs;
    std::vector<double> expected;
  } cases[] = {
      {"one run", {{0, 0.1, 0.2}}, {0, 0.1, 0.2}},
      {"the same step, one run shorter", {{0, 0.1, 0.2, 0.3}, {0, 0.1}}, {0, 0.1, 0.2, 0.3}},
      {"a run that starts later", {{0, 1, 2}, {1.5, 2.5, 3.5}}, {0, 1, 1.5, 2, 2.5, 3.5}},
      // 3 x 0.1 is 0.30000000000000004, 0.3 is not: one time, the earlier.
      {"the same time by another rounding", {{0, 0.1, 0.2, 3 * 0.1}, {0.3}}, {0, 0.1, 0.2, 0.3}},
      {"times that do not rise are sorted", {{2, 0, 1}, {0.5}}, {0, 0.5, 1, 2}},
      {"times that are no numbers are left out", {{0, nan, 1}, {0.5, INFINITY}}, {0, 0.5, 1}},
      {"no runs", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const std::vector<double>*> lists;
    for (const auto& r : c.runs) {
      lists.push_back(&r);
    }
    EXPECT_EQ(UnionTimes(lists), c.expected);
  }
}

// Two runs 0.1 s apart in their steps: A from 0 to 2 s (21 steps), B from 0.55 to 1.05 s (6
// steps), so that B starts later, ends sooner and has steps between A's.
class Stack : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<test::Step> later = test::SteadySteps(6, 0.1, 30.0f, 0.5f);
    for (test::Step& s : later) {
      s.t += 0.55;
      s.values[6] = static_cast<float>(30.0 * s.t);
    }
    Messages messages;
    a = std::make_shared<const LoadedRun>(
        LoadRun(test::WriteRunFiles(dir.Path(), "A", test::SampleRunInWaves(), test::SampleBoat(),
                                    test::SteadySteps(21, 0.1)),
                messages));
    b = std::make_shared<const LoadedRun>(LoadRun(
        test::WriteRunFiles(dir.Path(), "B", test::SampleRunInWaves(), test::SampleBoat(), later),
        messages));
  }

  test::TempDir dir;
  std::shared_ptr<const LoadedRun> a;
  std::shared_ptr<const LoadedRun> b;
};

TEST_F(Stack, EachRunShowsItsLastStepAtOrBeforeTheTime) {
  const RunStack stack = StackOf({a, b});
  ASSERT_EQ(stack.Size(), 2u);
  // 21 steps of A and the 6 of B between them.
  EXPECT_EQ(stack.LastStep(), 26);
  EXPECT_DOUBLE_EQ(stack.Times().front(), 0.0);
  EXPECT_DOUBLE_EQ(stack.Times().back(), 2.0);
  const struct {
    double t;
    int stepA, stepB;
  } at[] = {
      {0.0, 0, 0},    // B has not started: its first step
      {0.55, 5, 0},   // B's first step
      {0.6, 6, 0},    // between B's steps: the one before
      {1.05, 10, 5},  // B's last step
      {1.7, 17, 5},   // past B's end: it holds its last step
      {2.0, 20, 5},
  };
  for (const auto& e : at) {
    SCOPED_TRACE(e.t);
    const int jt = StepOfFrame(stack.Times(), e.t);
    ASSERT_NEAR(stack.Times()[static_cast<std::size_t>(jt)], e.t, 1e-12);
    EXPECT_EQ(stack.StepOf(0, jt), e.stepA);
    EXPECT_EQ(stack.StepOf(1, jt), e.stepB);
    Messages messages;
    const StackFrame f = PrepareStack(stack, jt, {}, TiltRule::Still, messages);
    ASSERT_EQ(f.Panels.size(), 2u);
    EXPECT_EQ(f.JT, jt);
    EXPECT_NEAR(f.T, e.t, 1e-12);
    EXPECT_EQ(f.Panels[0].JT, e.stepA);
    EXPECT_EQ(f.Panels[1].JT, e.stepB);
    // Each panel is its run's own frame of that step, text line time included.
    const Frame alone =
        PrepareFrame(b->View(), b->History, e.stepB, Camera{}, TiltRule::Still, messages);
    EXPECT_EQ(f.Panels[1].T, alone.T);
    EXPECT_EQ(f.Panels[1].List.Count, alone.List.Count);
    for (int k = 0; k < alone.List.Count; ++k) {
      const auto i = static_cast<std::size_t>(k);
      ASSERT_EQ(f.Panels[1].List.Entries[i].x, alone.List.Entries[i].x) << k;
      ASSERT_EQ(f.Panels[1].List.Entries[i].y, alone.List.Entries[i].y) << k;
    }
  }
}

// A playback through the union shows every run to the last time of the longest, each following
// its own track; a run alone is stepped exactly as the playback of that run steps it.
TEST_F(Stack, APlaybackRunsToTheLastTimeOfAnyRun) {
  const RunStack stack = StackOf({a, b});
  Messages messages;
  StackFrame f = PrepareStack(stack, 0, {}, TiltRule::Still, messages);
  const std::vector<Camera> cameras = FollowStack(stack, f);
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_EQ(cameras[1].TrackX, &b->TrackX);
  int frames = 1;
  while (auto next = NextStackFrame(stack, f, cameras, 1.0f, messages)) {
    EXPECT_GE(next->T - f.T, 0.04 - 1e-12);  // at least 40 ms of display time on
    f = std::move(*next);
    ++frames;
  }
  EXPECT_EQ(f.JT, stack.LastStep());
  EXPECT_EQ(f.Panels[0].JT, 20);
  EXPECT_EQ(f.Panels[1].JT, 5);  // ended long before: held
  EXPECT_GT(frames, 10);

  const RunStack alone = StackOf(a);
  EXPECT_TRUE(alone.Union.empty());  // its own times are the time line
  EXPECT_EQ(&alone.Times(), &a->History.StepTimes);
  StackFrame s = PrepareStack(alone, 0, {}, TiltRule::Still, messages);
  Frame p = s.Panels.front();
  const std::vector<Camera> own = FollowStack(alone, s);
  const Camera camera = FollowFrom(a->TrackX, p);
  for (;;) {
    auto stacked = NextStackFrame(alone, s, own, 2.0f, messages);
    auto played = NextPlaybackFrame(a->View(), a->History, p, camera, 2.0f, messages);
    ASSERT_EQ(stacked.has_value(), played.has_value());
    if (!stacked) {
      break;
    }
    EXPECT_EQ(stacked->JT, played->Next.JT);
    EXPECT_EQ(stacked->T, played->Next.T);
    EXPECT_EQ(stacked->Panels.front().Shift, played->Next.Shift);
    s = std::move(*stacked);
    p = played->Next;
  }
}

}  // namespace
}  // namespace vrd
