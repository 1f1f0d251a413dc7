// Values that are not finite numbers, each held by a small fixture written from field values: a
// frame that fails halfway leaves the display list whole; a step time,
// position, speed or acceleration that is not a number is refused with the file, the step and
// the value before it reaches a label, the track or the picture; an infinite divisor or
// exponent, or a chine run length that is not a number, no longer changes the hull silently.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/history.h"
#include "run/scene.h"
#include "support/fixtures.h"
#include "support/tables.h"
#include "video/frame.h"
#include "video/track.h"

namespace vrd {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The sample boat prepared, its stations filled, on a flat sea.
struct SampleScene {
  Scene View() const { return scene.View(); }

  Messages messages;
  RunScene scene = PrepareScene(test::SampleRun(), test::SampleBoat(), SplineSource{}, messages);
};

// A surface tilt that ends before it starts fades in as exp(10 (xs - x1) / (x1 - x2)): far
// behind the hull the sea point is finite as a double but beyond float range, and the frame
// failed after half its display list had been overwritten (fuzz_history, a torn list of 182
// entries). The list now stays as the last whole frame left it.
TEST(NonFiniteValues, AFrameThatFailsHalfwayLeavesTheDisplayListWhole) {
  SampleScene s;
  DisplayList list;
  BuildFrame(s.View(), 0.0, 0.0f, 0.0f, 0.0f, 0.0f, Tilt{}, list, s.messages);
  ASSERT_EQ(list.Count, kFrameEntries);
  const DisplayList whole = list;
  EXPECT_THROW(
      BuildFrame(s.View(), 0.0, 0.0f, 0.0f, 0.0f, 0.0f, Tilt{1.0f, 1.0f, 0.0f}, list, s.messages),
      FloatError);
  EXPECT_EQ(list.Count, kFrameEntries);
  EXPECT_TRUE(test::SameBytes(list.Entries.data(), whole.Entries.data(), sizeof list.Entries));
}

// Step times, positions and speeds that are not numbers. A time was shown as "Low _T = -nan"
// (fuzz_viewer) and a speed or acceleration as "nankt" in the frame's text (fuzz_history,
// fuzz_viewer); the open or the track now refuses them, naming the step and the field.
TEST(NonFiniteValues, NonFiniteStepTimesAndTrackValuesAreRefusedByStep) {
  const struct {
    const char* name;
    int step;
    int value;  // -1: the time
    double bad;
    const char* fault;
  } cases[] = {
      {"time nan", 3, -1, std::nan(""), "Invalid numeric input (step 3: T is nan)"},
      {"time -inf", 0, -1, -std::numeric_limits<double>::infinity(),
       "Invalid numeric input (step 0: T is -inf)"},
      {"speed nan", 7, 7, kNaN, "Invalid numeric input (step 7: Values[7] is nan)"},
      {"position inf", 2, 6, kInf, "Invalid numeric input (step 2: Values[6] is inf)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto steps = test::SteadySteps(12, 1.0);  // 11 s: the track is smoothed
    if (c.value < 0) {
      steps[static_cast<std::size_t>(c.step)].t = c.bad;
    } else {
      steps[static_cast<std::size_t>(c.step)].values[static_cast<std::size_t>(c.value)] =
          static_cast<float>(c.bad);
    }
    test::WriteHistory(dir / "R.PTS", test::MakeHeader(11, 11, 0.0, 11.0), steps);
    TimeHistory h;
    Messages messages;
    try {
      ASSERT_EQ(OpenHistory(h, (dir / "R").string(), messages), OpenResult::Opened);
      SmoothTrack(8.0f, h, messages);
      ADD_FAILURE() << "not refused";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.Fault(), c.fault);
      EXPECT_EQ(e.File(), (dir / "R.PTS").string());
    }
    if (c.value < 0) {
      EXPECT_FALSE(h.HistoryOpen);  // a refused open leaves the history closed
    }
  }
}

// Boat fields that are not numbers used to pass through a division, a power or a comparison
// as a silent 0, 1 or "beyond": x / inf = 0, u^inf = 0, 0^nan = 0, and x < nan false put the
// whole chine at full depth (the hostile table's every-float-field test). Each now raises
// FloatError.
TEST(NonFiniteValues, InfiniteOperandsAndNaNComparisonsRaiseFloatError) {
  const double inf = std::numeric_limits<double>::infinity();
  Messages messages;
  EXPECT_THROW(Divide(1.0, inf), FloatError);
  EXPECT_THROW(AXB(0.5, inf, messages), FloatError);
  EXPECT_THROW(AXB(0.0, std::nan(""), messages), FloatError);
  EXPECT_THROW(AXB(inf, -2.0, messages), FloatError);

  const struct {
    const char* name;
    void (*spoil)(BoatRecord&);
  } boats[] = {
      {"ChineRunLength nan", [](BoatRecord& b) { b.ChineRunLength = kNaN; }},
      {"ChineRunLength inf", [](BoatRecord& b) { b.ChineRunLength = kInf; }},
      {"SheerExpFwd inf", [](BoatRecord& b) { b.SheerExpFwd = kInf; }},
      {"DeadriseRunLength inf",
       [](BoatRecord& b) {
         b.HullType = 4;
         b.DeadriseRunLength = kInf;
       }},
  };
  for (const auto& c : boats) {
    SCOPED_TRACE(c.name);
    BoatRecord boat = test::SampleBoat();
    c.spoil(boat);
    EXPECT_THROW(PrepareScene(test::SampleRun(), boat, SplineSource{}, messages), FloatError);
  }
}

}  // namespace
}  // namespace vrd
