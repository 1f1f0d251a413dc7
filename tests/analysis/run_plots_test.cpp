// The plots' curves gathered by a pass over a history: every step's four quantities in their
// units, whichever way the pass splits the steps among threads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/run_plots.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

TEST(RunCurves, APassInAnyNumberOfPartsGivesEveryStepsQuantities) {
  test::TempDir dir;
  // A history of six values has no speed: it is 0, as the step reader gives it.
  {
    auto steps = test::SteadySteps(100, 0.01);
    for (auto& s : steps) {
      s.values.resize(6);
      s.values[3] = 0.001f * static_cast<float>(s.jt);
    }
    test::WriteHistory(dir / "SIX.PTS", test::MakeHeader(99, 5, 0, 0.99), steps);
    TimeHistory h;
    Messages messages;
    RunCurvesBuilder builder;
    ASSERT_EQ(OpenHistory(h, (dir / "SIX").string(), messages, {builder.Filler()}),
              OpenResult::Opened);
    const RunCurves curves = builder.Finish();
    EXPECT_EQ(curves[0].Pyramid.Values[50], 0.0f);
    EXPECT_FLOAT_EQ(curves[2].Pyramid.Values[50], static_cast<float>(0.05 * kDegreesPerRadian));
  }
  // Values that differ at every step, so that a step in the wrong slot shows; two supergroups
  // of 4096 steps and a part one.
  auto steps = test::SteadySteps(9000, 0.01);
  for (auto& s : steps) {
    const auto j = static_cast<float>(s.jt);
    s.values[0] = 0.01f * j;
    s.values[2] = std::sin(0.3f * j);
    s.values[3] = -0.001f * j;
    s.values[7] = 20.0f + 0.002f * j;
  }
  test::WriteHistory(dir / "R.PTS", test::MakeHeader(8999, 11, 0, 89.99), steps);
  for (const int parts : {1, 3, 7}) {
    SCOPED_TRACE(parts);
    TimeHistory h;
    Messages messages;
    RunCurvesBuilder builder;
    ASSERT_EQ(OpenHistory(h, (dir / "R").string(), messages, {builder.Filler()}, parts),
              OpenResult::Opened);
    const RunCurves curves = builder.Finish();
    const RunCurves again = BuildRunCurves(h);
    for (std::size_t j = 0; j < steps.size(); ++j) {
      const auto q = PlotQuantities(steps[j].values.data());
      for (std::size_t c = 0; c < q.size(); ++c) {
        ASSERT_EQ(curves[c].Pyramid.Values[j], static_cast<float>(q[c])) << j << " " << c;
        ASSERT_EQ(again[c].Pyramid.Values[j], static_cast<float>(q[c])) << j << " " << c;
      }
    }
    // The prefixes and suffixes came with them, span for span those of the samples taken at
    // once, also where a group of 256 straddles two parts (3000 and 6000 are no multiples of
    // one).
    for (std::size_t c = 0; c < curves.size(); ++c) {
      std::vector<double> samples;
      samples.reserve(steps.size());
      for (const auto& s : steps) {
        samples.push_back(PlotQuantities(s.values.data())[c]);
      }
      const MinMaxPyramid whole = BuildPyramid(samples);
      EXPECT_TRUE(curves[c].Pyramid.SameIndex(whole)) << c;
      EXPECT_TRUE(again[c].Pyramid.SameIndex(whole)) << c;
    }
    const MinMax heave = RangeMinMax(curves[1].Pyramid, 0, 999);
    EXPECT_FLOAT_EQ(heave.Min, 0.0f);
    EXPECT_FLOAT_EQ(heave.Max, 9.99f);
  }
}

}  // namespace
}  // namespace vrd
