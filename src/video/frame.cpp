// The geometry of one video frame: hull outline and sea line in boat lengths, the pixel
// transform and the text line; see frame.h.
#include "video/frame.h"

#include <cassert>
#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"

namespace vrd {

namespace {

constexpr double kKnotsPerFtS = 3600.0 / 6072.0;  // kt per ft/s
constexpr int kSeaFirst = -8;                     // sea points from 8 spacings ahead of the bow
constexpr int kSeaLast = kDrawnStations + 6;      // to 6 spacings behind the transom
constexpr int kSeaPoints = kSeaLast - kSeaFirst + 1;
constexpr int kFieldWidthLimit = 15;  // a longer number is cut to this
// Pixels are clamped to this range before they become ints; no frame of a sane run comes
// near it, and a damaged one cannot overflow the conversion.
constexpr double kPixelLimit = 1 << 28;

// A point of the frame in boat lengths, before it is stored as floats.
struct Point2 {
  double x = 0;
  double y = 0;
};

// Appends to a display list, rounding every value to the float it stores.
struct ListWriter {
  DisplayList& list;
  float shift;  // camera shift, boat lengths

  void Put(double x, double y) {
    assert(list.Count < kDisplayListCapacity && "a frame fits the display list");
    list.Entries[static_cast<std::size_t>(list.Count++)] = DisplayPoint{ToSingle(x), ToSingle(y)};
  }
  void Open(float colour) { Put(kOpenMarker, colour); }
  void End() { Put(kEndMarker, 0); }
  void Point(Point2 p) { Put(p.x - shift, p.y); }
};

int RoundPixel(double v) {
  const double r = std::nearbyint(v);  // the default rounding mode: nearest, ties to even
  if (!(r > -kPixelLimit)) {
    return static_cast<int>(-kPixelLimit);
  }
  if (r > kPixelLimit) {
    return static_cast<int>(kPixelLimit);
  }
  return static_cast<int>(r);
}

// A number in a field of 12 characters with `decimals` decimals, cut to 15 characters when
// longer.
std::string Field(double v, int decimals) {
  std::string text = FormatFixed(v, 12, decimals);
  if (text.size() > kFieldWidthLimit) {
    text.resize(kFieldWidthLimit);
  }
  return text;
}

}  // namespace

Tilt ChooseTilt(const float* values, float threshold) {
  if (values[8] > threshold) {
    return Tilt{0.0, 0.0, 1.0};
  }
  return Tilt{values[8], values[9], values[10]};
}

Tilt ChooseTilt(const float* values, TiltRule rule) {
  return ChooseTilt(values, rule == TiltRule::Playback ? kPlaybackTiltLimit : kStillTiltLimit);
}

Frame PrepareFrame(const Scene& scene, const TimeHistory& history, int jt, const Camera& camera,
                   TiltRule rule, Messages& messages) {
  float v[kValuesPerStep] = {};
  Frame frame;
  frame.JT = jt;
  frame.T = ReadStep(history, jt, v, messages);
  const Tilt tilt = ChooseTilt(v, rule);
  // The time and every value the frame draws (position, height, pitch, the tilt when it
  // applies) or prints (speed, acceleration) must be numbers: a NaN or an infinity in the file
  // refuses the frame with the file's name and the value, never reaching the picture.
  RequireFiniteStepValue(history, jt, "T", frame.T);
  for (const int k : {0, 2, 3, 6, 7}) {
    RequireFiniteStepValue(history, jt, "Values[" + std::to_string(k) + "]", v[k]);
  }
  RequireFiniteStepValue(history, jt, "Values[8]", tilt.m);
  RequireFiniteStepValue(history, jt, "Values[9]", tilt.x1);
  RequireFiniteStepValue(history, jt, "Values[10]", tilt.x2);
  frame.Accel = v[2];
  frame.Speed = v[7];
  frame.X = v[6];
  if (camera.TrackX != nullptr) {
    assert(static_cast<std::size_t>(jt) < camera.TrackX->size() && "a track value per step");
    frame.Shift = CameraShift(v[6], (*camera.TrackX)[static_cast<std::size_t>(jt)],
                              camera.TrackOffset, scene.Boat->Length);
  }
  BuildFrame(scene, frame.T, frame.Shift, v[6], v[0], v[3], tilt, frame.List, messages);
  return frame;
}

float CameraShift(float x6, float trackX, float trackOffset, float length) {
  // s = (x6 - TrackX + TrackOffset) / Length
  const double ahead = static_cast<double>(x6) - trackX + trackOffset;
  return ToSingle(Divide(ahead, length));
}

void BuildFrame(const Scene& scene, double T, float s, float xb, float z, float theta,
                const Tilt& tilt, DisplayList& list, Messages& messages) {
  assert(scene.Boat && scene.Hull && scene.Stations && scene.Sea &&
         "a frame needs the whole scene");
  const BoatRecord& boat = *scene.Boat;
  const StationTable& st = *scene.Stations;
  const double L = boat.Length;  // ft; every coordinate is divided by it
  // The drawn table's stations are Length / 40 apart, whatever the run's StationCount.
  const double spacing = L / kDrawnStations;
  const double C = std::cos(static_cast<double>(theta));
  const double S = std::sin(static_cast<double>(theta));
  // Bow point height, so that the CG (LCG aft of the bow point, CGDepth below the reference
  // line) is at height z:  A = z + LCG S + CGDepth C
  const double A = z + boat.LCG * S + scene.Hull->CGDepth * C;

  // A body point (X aft of the bow point, Z up from the reference line) is drawn at
  //   x = (X C + Z S) / L,  y = (A - X S + Z C) / L
  auto drawn = [&](double X, double Z) {
    return Point2{Divide(X * C + Z * S, L), Divide(A - X * S + Z * C, L)};
  };

  std::array<Point2, kDrawnStations + 1> keel, chine, sheer;
  std::array<Point2, kSeaPoints> seaLine;
  for (int i = kSeaFirst; i <= kSeaLast; ++i) {
    const double X = i * spacing;
    const double x = X * C;  // horizontal offset of the station from the bow point
    double tiltStart = kTiltOff;
    if (i >= 0 && i <= kDrawnStations) {
      const HullSection& sec = st[static_cast<std::size_t>(i)];
      keel[static_cast<std::size_t>(i)] = drawn(X, -sec.KeelZ);
      chine[static_cast<std::size_t>(i)] = drawn(X, -sec.ChineZ);
      sheer[static_cast<std::size_t>(i)] = drawn(X, sec.SheerZ);
      tiltStart = tilt.x1;  // the tilt applies under the hull only
    }
    const double eta =
        SeaElevation(*scene.Sea, T, xb, x, Tilt{tilt.m, tiltStart, tilt.x2}, messages);
    seaLine[static_cast<std::size_t>(i - kSeaFirst)] = Point2{Divide(x, L), Divide(eta, L)};
  }
  const HullSection& bow = st.front();
  const HullSection& transom = st.back();
  const Point2 transomSheer = drawn(L, transom.SheerZ);
  const Point2 transomKeel = drawn(L, -transom.KeelZ);
  const Point2 station0Sheer = drawn(0.0, bow.SheerZ);
  const Point2 bowPoint = drawn(0.0, 0.0);
  // The deck's forward end, DeckOverhang ahead of the bow point at height SheerBow.
  const Point2 deckEnd = drawn(-static_cast<double>(boat.DeckOverhang), boat.SheerBow);

  // The frame is written into a list of its own and handed over whole: a value that turns out
  // not to fit a float halfway through leaves the caller's list as it was, never torn.
  DisplayList built;
  ListWriter w{built, s};
  const float black = static_cast<float>(kBlack);
  const float keepColour = kOpenMarker;  // an opener whose colour is -16 keeps the pen's
  w.Open(black);
  for (const Point2& p : keel) {
    w.Point(p);
  }
  w.End();
  w.Open(keepColour);
  for (const Point2& p : chine) {
    w.Point(p);
  }
  w.End();
  w.Open(keepColour);
  for (const Point2& p : sheer) {
    w.Point(p);
  }
  w.End();
  for (const auto& [a, b] : {std::pair{transomSheer, transomKeel},
                             std::pair{station0Sheer, deckEnd}, std::pair{bowPoint, deckEnd}}) {
    w.Open(keepColour);
    w.Point(a);
    w.Point(b);
    w.End();
  }
  w.Open(static_cast<float>(kBlue));
  for (const Point2& p : seaLine) {
    w.Point(p);
  }
  w.End();
  w.Put(kListEnd, 0);
  assert(built.Count == kFrameEntries && "a frame has 199 entries");
  list = built;
}

Pixel ToPixel(DisplayPoint p, double scale) {
  // px = round(scale (400 x + 120)), py = round(scale (-400 y + 180)): the bow point at mean
  // sea level is at (120, 180) of the 620 x 300 frame and one boat length spans 400 pixels.
  return Pixel{RoundPixel(scale * (400.0 * static_cast<double>(p.x) + 120.0)),
               RoundPixel(scale * (-400.0 * static_cast<double>(p.y) + 180.0))};
}

std::string FrameText(double T, double accel, double speed) {
  return Field(T, 6) + Field(speed * kKnotsPerFtS, 2) + "kt" + Field(accel / kGravity, 3) + "g";
}

}  // namespace vrd
