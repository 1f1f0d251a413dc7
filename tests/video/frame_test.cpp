// Frame geometry: the display list of a box-shaped hull on a flat, tilted and sinusoidal sea,
// the pixel transform with its rounding, the text line and the tilt choice of a step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.h"
#include "support/fixtures.h"
#include "video/frame.h"
#include "video/render.h"

namespace vrd {
namespace {

// A box hull 40 ft long: keel 3 ft, chine 2.5 ft below the reference line, sheer 1 ft above
// it, CG 24 ft aft of the bow point on the keel line (CGDepth 3). One station spacing is 1 ft,
// 1/40 of a boat length, 10 pixels.
struct BoxFrame : testing::Test {
  RunParams run = test::SampleRun();  // flat sea
  BoatRecord boat{};
  HullModel hull{1.0, 3.0};
  StationTable stations{};
  SeaModel sea;
  DisplayList list;
  Messages messages;

  BoxFrame() {
    boat.Length = 40;
    boat.LCG = 24;
    boat.DeckOverhang = 0.5f;
    boat.SheerBow = 1.5f;
    for (HullSection& s : stations) {
      s.KeelZ = 3;
      s.ChineZ = 2.5;
      s.SheerZ = 1;
    }
    SetUpSea(run, sea, messages);
  }
  void UseSea(SeaState state) {
    run.Waves = static_cast<std::int16_t>(state);
    run.WHHS = 4;
    run.WSteep = 0.05f;
    SetUpSea(run, sea, messages);
  }
  void Build(float s, float z, float theta, Tilt tilt = {}, double T = 0, float xb = 0) {
    const Scene scene{&boat, &hull, &stations, &sea};
    BuildFrame(scene, T, s, xb, z, theta, tilt, list, messages);
  }
  // The points of polyline k (0 keel, 1 chine, 2 sheer, 3 transom, 4 stem, 5 deck end,
  // 6 sea), walking the list by its markers.
  std::vector<DisplayPoint> Line(int k) const {
    int i = 0;
    for (int line = 0;; ++line) {
      EXPECT_EQ(list.Entries[i].x, kOpenMarker) << "opener at " << i;
      std::vector<DisplayPoint> pts;
      for (++i; list.Entries[i].x != kEndMarker; ++i) {
        pts.push_back(list.Entries[i]);
      }
      ++i;
      if (line == k) {
        return pts;
      }
    }
  }
  Pixel Px(int line, int index) const { return ToPixel(Line(line)[index]); }
};

TEST_F(BoxFrame, ListHasSevenPolylinesInTheirColours) {
  Build(0, -1, 0);
  ASSERT_EQ(list.Count, kFrameEntries);
  const int sizes[] = {41, 41, 41, 2, 2, 2, 55};
  const float colours[] = {0,
                           kOpenMarker,
                           kOpenMarker,
                           kOpenMarker,
                           kOpenMarker,
                           kOpenMarker,
                           static_cast<float>(kBlue)};
  int i = 0;
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(list.Entries[i].x, kOpenMarker);
    EXPECT_EQ(list.Entries[i].y, colours[k]);
    EXPECT_EQ(Line(k).size(), static_cast<std::size_t>(sizes[k]));
    i += sizes[k] + 1;
    EXPECT_EQ(list.Entries[i].x, kEndMarker);
    EXPECT_EQ(list.Entries[i].y, 0);
    ++i;
  }
  EXPECT_EQ(i, kFrameEntries - 1);
  EXPECT_EQ(list.Entries[i].x, kListEnd);
  EXPECT_EQ(static_cast<std::uint32_t>(list.Entries[i - 57].y), kBlue);
}

TEST_F(BoxFrame, LevelBoat) {
  // CG at z = -1 ft: the bow point is at z + CGDepth = 2 ft, 0.05 L, 20 px above row 180.
  Build(0, -1, 0);
  for (int i = 0; i <= 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Px(0, i).px, 120 + 10 * i);
    EXPECT_EQ(Px(0, i).py, 190);  // keel 3 ft below the bow point: -1 ft
    EXPECT_EQ(Px(1, i).py, 185);  // chine at -0.5 ft
    EXPECT_EQ(Px(2, i).py, 150);  // sheer at 3 ft
  }
  // The transom is a vertical line at one boat length.
  EXPECT_EQ(Px(3, 0).px, 520);
  EXPECT_EQ(Px(3, 0).py, 150);
  EXPECT_EQ(Px(3, 1).px, 520);
  EXPECT_EQ(Px(3, 1).py, 190);
  // Stem: station-0 sheer to the deck end 0.5 ft ahead at SheerBow 1.5 ft (3.5 ft up).
  EXPECT_EQ(Px(4, 0).px, 120);
  EXPECT_EQ(Px(4, 0).py, 150);
  EXPECT_EQ(Px(4, 1).px, 115);
  EXPECT_EQ(Px(4, 1).py, 145);
  // Bow point to the deck end.
  EXPECT_EQ(Px(5, 0).px, 120);
  EXPECT_EQ(Px(5, 0).py, 160);
  EXPECT_EQ(Px(5, 1).px, 115);
}

TEST_F(BoxFrame, FlatSeaLineSpacedByLengthOverForty) {
  // StationSpacing of a run with 20 stations; the drawn table is still 40 spacings of 1 ft.
  hull.StationSpacing = 2.0;
  Build(0, 0.3f, 0);
  const auto sea = Line(6);
  ASSERT_EQ(sea.size(), 55u);
  for (int i = 0; i < 55; ++i) {
    EXPECT_EQ(ToPixel(sea[i]).px, 40 + 10 * i) << i;
    EXPECT_EQ(ToPixel(sea[i]).py, 180) << i;
  }
}

TEST_F(BoxFrame, PitchedBoatIsARigidRotationAboutItsCG) {
  for (float theta : {0.1f, -0.05f}) {
    SCOPED_TRACE(theta);
    const float z = 0.7f;
    Build(0, z, theta);
    const auto keel = Line(0);
    const auto sheer = Line(2);
    const double C = std::cos(theta), S = std::sin(theta);
    // Keel station 24 is the CG: at height z, 24 ft along the rotated keel.
    EXPECT_NEAR(keel[24].y, z / 40.0, 1e-7);
    EXPECT_NEAR(keel[24].x, (24 * C - 3 * S) / 40, 1e-7);
    for (int i = 0; i <= 40; ++i) {
      SCOPED_TRACE(i);
      // Stations 1 ft apart along a keel sloping down aft at angle theta (bow up).
      EXPECT_NEAR(keel[i].x - keel[24].x, (i - 24) * C / 40, 1e-6);
      EXPECT_NEAR(keel[i].y - keel[24].y, -(i - 24) * S / 40, 1e-6);
      // The section's vertical (keel to sheer, 4 ft) leans aft with the pitch.
      EXPECT_NEAR(sheer[i].x - keel[i].x, 4 * S / 40, 1e-6);
      EXPECT_NEAR(sheer[i].y - keel[i].y, 4 * C / 40, 1e-6);
    }
  }
}

TEST_F(BoxFrame, CameraShiftMovesPointsNotMarkers) {
  Build(0, 0.5f, 0.08f);
  const DisplayList still = list;
  Build(0.375f, 0.5f, 0.08f);
  for (int i = 0; i < kFrameEntries; ++i) {
    SCOPED_TRACE(i);
    const DisplayPoint a = still.Entries[i], b = list.Entries[i];
    EXPECT_EQ(a.y, b.y);
    if (a.x == kOpenMarker || a.x == kEndMarker || a.x == kListEnd) {
      EXPECT_EQ(b.x, a.x);
    } else {
      EXPECT_NEAR(b.x, a.x - 0.375f, 1e-6);
    }
  }
}

TEST_F(BoxFrame, TiltAppliesUnderTheHullOnly) {
  // m = 0.05 from 10 ft to 30 ft; level boat, so sea point i lies i ft aft of the bow point.
  Build(0, 0, 0, Tilt{0.05f, 10, 30});
  const auto sea = Line(6);
  struct Case {
    int i;
    double eta;  // ft
  };
  const Case cases[] = {{-8, 0},          {-1, 0},          {0, 0},  {10, 0}, {20, 0},
                        {30, -0.4999773}, {40, -0.9999997}, {41, 0}, {46, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_NEAR(sea[c.i + 8].x, c.i / 40.0, 1e-7);
    EXPECT_NEAR(sea[c.i + 8].y, c.eta / 40, 2e-8);
  }
}

TEST_F(BoxFrame, SinusoidalSeaLine) {
  // Head seas, T = 0, boat at 0: eta(x) = a sin(k (0 - x)), k = 2 pi / 80.
  UseSea(SeaState::Sinusoid);
  Build(0, 0, 0);
  const auto sea = Line(6);
  for (int i = -8; i <= 46; ++i) {
    EXPECT_NEAR(sea[i + 8].y, 2 * std::sin(-2 * std::numbers::pi / 80 * i) / 40, 1e-7) << i;
  }
}

TEST_F(BoxFrame, FaultsRaiseFloatErrorInsteadOfDrawingNonFiniteNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  boat.Length = 0;
  EXPECT_THROW(Build(0, 0, 0), FloatError);
  boat.Length = 40;
  EXPECT_THROW(Build(0, nan, 0), FloatError);
  EXPECT_THROW(Build(0, 0, inf), FloatError);
  EXPECT_THROW(Build(inf, 0, 0), FloatError);
  EXPECT_THROW(Build(0, 0, 0, Tilt{nan, 10, 30}), FloatError);
  EXPECT_NO_THROW(Build(0, 0, 0));
}

TEST(ToPixel, RoundsTiesToEven) {
  struct Case {
    float x, y;
    int px, py;
  };
  // 1/32 boat length is 12.5 px: the halves fall on .5 exactly.
  const Case cases[] = {
      {0, 0, 120, 180},
      {1, 0, 520, 180},
      {1.0f / 32, 1.0f / 32, 132, 168},
      {3.0f / 32, -3.0f / 32, 158, 218},
      {-1.0f / 32, -1.0f / 32, 108, 192},
      {-0.2f, 0.1f, 40, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const Pixel p = ToPixel(DisplayPoint{c.x, c.y});
    EXPECT_EQ(p.px, c.px);
    EXPECT_EQ(p.py, c.py);
  }
  // Far outside the picture the pixel is clamped, not an overflowing conversion.
  const Pixel far = ToPixel(DisplayPoint{3e38f, -3e38f});
  EXPECT_GT(far.px, 1000000);
  EXPECT_GT(far.py, 1000000);
}

TEST(FrameText, NumbersInTheirFields) {
  struct Case {
    double T, accel, speed;
    const char* text;
  };
  const Case cases[] = {
      {0, 32.18, 16.866667, "    0.000000       10.00kt       1.000g"},
      {12.3456789, -16.09, 0, "   12.345679        0.00kt      -0.500g"},
      // A number wider than 15 characters is cut to its first 15.
      {1e12, 0, 1e15, "1000000000000.0592885375494071kt       0.000g"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameText(c.T, c.accel, c.speed), c.text);
  }
}

// A panel of runs compared names its run left of the text line, cut to fit there (a character of
// several bytes is kept whole).
TEST(PanelName, CutToFitLeftOfTheTextLine) {
  std::string accents;
  for (int i = 0; i < 30; ++i) {
    accents += "\u00e9";
  }
  const struct {
    std::string name, shown;
  } cases[] = {
      {"D06RANDM", "D06RANDM"},
      {std::string(28, 'x'), std::string(28, 'x')},
      {std::string(29, 'x'), std::string(25, 'x') + "..."},
      {accents, accents.substr(0, 50) + "..."},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PanelName(c.name), c.shown) << c.name;
  }
}

// The text a canvas is given, with where.
class TextCanvas : public Canvas {
 public:
  explicit TextCanvas(double scale) : scale_(scale) {}
  double Scale() const override { return scale_; }
  void Clear() override { texts.clear(); }
  void SetPenColor(std::uint32_t) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int x, int y, const std::string& text) override { texts.push_back({x, y, text}); }
  struct Text {
    int x, y;
    std::string text;
  };
  std::vector<Text> texts;

 private:
  double scale_;
};

TEST(RenderPanel, TheFrameAsAloneThenTheRunsNameLeftOfTheTextLine) {
  Frame frame;
  frame.List.Entries[0] = DisplayPoint{kListEnd, 0};
  frame.List.Count = 1;
  frame.T = 1.5;
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    TextCanvas canvas(scale);
    Messages messages;
    RenderPanel(frame, "B", canvas, messages);
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].text, FrameText(1.5, 0, 0));
    EXPECT_EQ(canvas.texts[0].x, static_cast<int>(kTextX * scale));
    EXPECT_EQ(canvas.texts[1].text, "B");
    EXPECT_EQ(canvas.texts[1].x, static_cast<int>(kPanelNameX * scale));
    EXPECT_EQ(canvas.texts[1].y, canvas.texts[0].y);
    // No name: the frame exactly as RenderFrame draws it.
    RenderPanel(frame, "", canvas, messages);
    EXPECT_EQ(canvas.texts.size(), 1u);
  }
}

TEST(ChooseTilt, OffAboveTheThreshold) {
  struct Case {
    float m;
    float threshold;
    bool on;
  };
  const Case cases[] = {{1000.5f, 1000, false},
                        {1000, 1000, true},
                        {60, 1000, true},
                        {60, 50, false},
                        {-3, 50, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << " / " << c.threshold);
    float values[kValuesPerStep] = {};
    values[8] = c.m;
    values[9] = 4;
    values[10] = 17;
    const Tilt t = ChooseTilt(values, c.threshold);
    EXPECT_EQ(t.m, c.on ? c.m : 0);
    EXPECT_EQ(t.x1, c.on ? 4 : 0);
    EXPECT_EQ(t.x2, c.on ? 17 : 1);
  }
}

}  // namespace
}  // namespace vrd
