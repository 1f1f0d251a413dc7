// The delivered runs; see demo.h. Wave lengths are one to three boat lengths and heights 1 to
// 6 ft, so that the hull visibly rides every wave; speeds are ordinary planing speeds of each
// boat, and the calm-water trim and transom immersion those of a planing hull at that speed.
#include <cmath>
#include <string>

#include "demo/demo.h"

namespace vrd::demo {

namespace {

// Three doubles in a row: knots, degrees, feet. The compiler cannot catch a swapped pair, so keep
// the order at each call. All other settings keep the defaults of MotionSettings; with StartKnots
// left at 0 a run holds its speed about SpeedKnots instead of accelerating, and with SurfaceTilt
// false it stores no tilt.
MotionSettings Motion(double knots, double trimDeg, double transomImmersion) {
  MotionSettings m;
  m.SpeedKnots = knots;
  m.TrimDeg = trimDeg;
  m.TransomImmersion = transomImmersion;
  return m;
}

}  // namespace

// Index of the last step, not the number of steps: step 0 counts too, so 2000 s at 0.01 s gives
// 200000 here and 200,001 steps. Rounding matters because a step such as 0.01 has no exact binary
// form; a quotient just under a whole number would lose its last step in a plain cast. Dt must not
// be zero.
int LastStepOf(const DemoRunSpec& spec) {
  return static_cast<int>(std::lround(spec.Duration / spec.Dt));
}

// Builds the runs one after another in a single variable: fill r, push a copy, reset r. The order
// of the blocks is the order of the returned list.
std::vector<DemoRunSpec> DemoRuns() {
  std::vector<DemoRunSpec> runs;

  DemoRunSpec r;
  r.Name = "D01FLAT";
  r.BoatFile = "RUN24.BOT";
  r.Title = "24 ft runabout accelerating onto the plane on flat water, with the surface tilt";
  r.Sea = SeaState::Flat;
  r.Duration = 30;
  r.Dt = 0.02;
  // This assignment replaces the whole settings struct, so the single fields below must come after
  // it; set earlier, they would fall back to their defaults.
  r.Motion = Motion(36, 4.5, 0.7);
  // A start above 0 and below the 36 kt top speed is what switches the acceleration on. For a 24
  // ft length the hump at Froude number 0.6 lies at 0.6 sqrt(32.2 x 24) = 16.7 ft/s, or 9.9 kt, so
  // a start at 5 kt (about 0.3) lets the run pass through it.
  r.Motion.StartKnots = 5;
  r.Motion.RestTrimDeg = 0.5;
  r.Motion.HumpTrimDeg = 7;
  // Twice the planing immersion of 0.7 ft given to Motion above, so the keel at the transom is
  // deeper at rest than on the plane.
  r.Motion.RestImmersion = 1.4;
  r.Motion.SurfaceTilt = true;
  r.LookAt =
      "The calm-water reference: full throttle from 5 kt to planing at 36 kt. Watch the bow: "
      "at first the boat ploughs through its own wave and the bow rises steeply, reaching its "
      "highest trim near the hump speed, about 10 kt, where the resistance is greatest; then "
      "the hull climbs out of the water, the whole boat rises and the bow comes down to its "
      "planing trim while the speed in the text line climbs ever more slowly to the top "
      "speed. The acceleration stays within a tenth of a g: on flat water the boat only "
      "rises and trims, nothing shakes it. This is the one run whose time history stores a "
      "surface tilt: from the spray root (where the keel enters the water) the blue water line "
      "rises a little, then falls along the planing bottom to the transom, as if pressed down "
      "by it.";
  runs.push_back(r);

  // Back to the defaults before the next run. Without this, fields a block does not set would
  // carry over from the one before, here the acceleration and the surface tilt of D01FLAT.
  r = DemoRunSpec{};
  r.Name = "D02SINE";
  r.BoatFile = "SPORT32.BOT";
  r.Title = "32 ft sport boat in a sinusoidal head sea";
  r.Sea = SeaState::Sinusoid;
  r.WaveHeight = 2.0f;
  r.WaveLength = 64;
  r.Head = true;
  r.Duration = 30;
  r.Dt = 0.01;
  // In deep water a 64 ft wave travels at sqrt(g L / 2 pi) = 18.1 ft/s. Against 20 kt (33.8 ft/s)
  // the boat meets one every 64 / 51.9 = 1.2 s, near the default natural period of 1.0 s. Changing
  // the speed or the wave length moves the run away from that strong response.
  r.Motion = Motion(20, 4.0, 0.9);
  r.LookAt =
      "Head seas met a little less often than once a second, close to the boat's natural "
      "period of heave and pitch, so the response is strong: the bow lifts on every crest, "
      "the boat falls freely into the trough behind it (the acceleration reads -1.000g) and "
      "meets the next wave at more than +1 g. The speed dips a little on every climb. The "
      "boat's bottom shape comes from its slope table (SPORT32.SLP).";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D03SINEF";
  r.BoatFile = "CONSOL28.BOT";
  r.Title = "28 ft centre-console boat overtaking a sinusoidal following sea";
  r.Sea = SeaState::Sinusoid;
  r.WaveHeight = 2.0f;
  r.WaveLength = 56;
  r.Head = false;
  r.Duration = 40;
  r.Dt = 0.02;
  // In a following sea the speeds subtract: 43.9 ft/s less 16.9 ft/s for a 56 ft wave leaves 27
  // ft/s, one wave in 2.1 s. The boat has to stay faster than the waves for the text below to
  // hold.
  r.Motion = Motion(26, 4.0, 0.8);
  r.LookAt =
      "Following seas: the waves run the same way as the boat at about a third of its speed, "
      "so the boat overtakes one only every two seconds. It climbs the back of each wave bow "
      "up, losing a little speed, then runs down its face bow down and gains it back. The "
      "motion is slow and the accelerations small next to the head-sea runs. The camera "
      "follows the smoothed track, so the boat drifts slightly back and forth in the picture "
      "as its speed varies.";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D04GERST";
  r.BoatFile = "PATROL40.BOT";
  r.Title = "40 ft patrol boat in a trochoidal (Gerstner) head sea";
  r.Sea = SeaState::Gerstner;
  r.WaveHeight = 3.5f;
  r.WaveLength = 90;
  r.Head = true;
  r.Duration = 30;
  r.Dt = 0.01;
  // 90 ft waves at 21.5 ft/s against 37.1 ft/s: one every 1.5 s, as the text below says. Adjust
  // that text along with the speed or the wave length.
  r.Motion = Motion(22, 3.8, 1.1);
  r.LookAt =
      "Trochoidal waves have sharper crests and flatter troughs than the sine waves of D02SINE "
      "(compare the blue line). The patrol boat meets a 3.5 ft crest every second and a half: "
      "it pitches bow up over each crest, falls freely behind it and is thrown upwards as it "
      "meets the next one, with some of the largest accelerations of the set.";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D05STOKE";
  r.BoatFile = "CRUIS50.BOT";
  r.Title = "50 ft express cruiser in a Stokes head sea (5 terms)";
  r.Sea = SeaState::Stokes;
  r.WaveHeight = 4.0f;
  r.WaveLength = 110;
  r.Head = true;
  // Set for the two Stokes runs only, this one and D09HIGH; the number also stands in their
  // titles.
  r.StokesTerms = 5;
  r.Duration = 40;
  r.Dt = 0.025;
  r.Motion = Motion(22, 3.5, 1.4);
  r.LookAt =
      "A five-term Stokes wave: peaked crests and long, shallow troughs, the crest higher above "
      "the mean level than the trough is below it. The wave is more than two boat lengths "
      "long, so the cruiser pitches over each crest as a whole, slowly, and its bottom follows "
      "the long troughs.";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D06RANDM";
  r.BoatFile = "SPLA36.BOT";
  r.Title = "36 ft spline-hull sport cruiser in a random head sea";
  r.Sea = SeaState::Random;
  r.WaveHeight = 2.5f;
  r.WaveLength = 80;
  r.Head = true;
  r.Components = 30;
  // In seconds, like Duration; the 15 minutes in the text below are this value.
  r.PriorDuration = 900;
  r.Duration = 60;
  r.Dt = 0.01;
  r.Motion = Motion(24, 4.0, 1.0);
  r.LookAt =
      "An irregular sea of 30 component waves that have been running for 15 minutes before the "
      "run starts, so that their crests no longer line up: groups of higher waves alternate "
      "with calmer stretches, and the motion builds up and dies down with them. The hull is "
      "drawn from its offset table (SPLA36.OFS, a spline hull with one chine).";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D07TANK";
  r.BoatFile = "PRISM20.BOT";
  r.Title = "Towing-tank test of a 20 ft prismatic hull in regular head waves";
  r.Sea = SeaState::Sinusoid;
  r.WaveHeight = 1.0f;
  r.WaveLength = 50;
  r.Head = true;
  r.TankTest = true;
  r.OldLayout = true;
  r.Duration = 24;
  r.Dt = 0.02;
  r.Motion = Motion(14, 4.0, 0.6);
  r.LookAt =
      "A prismatic hull has the same cross-section from bow to transom, so its side view is a "
      "straight keel, chine and deck with a square front: the constant-deadrise form of towing "
      "tank tests. It meets a small wave every second or so and pitches over each. The run "
      "file is in the old layout, without the layout marker and the degree-of-freedom byte, "
      "which the viewer still reads.";
  runs.push_back(r);

  // The reset matters here in particular: it clears TankTest and OldLayout, which only D07TANK
  // sets.
  r = DemoRunSpec{};
  r.Name = "D08GERSF";
  r.BoatFile = "SPLB45.BOT";
  r.Title = "45 ft double-chine offshore boat in a trochoidal following sea";
  r.Sea = SeaState::Gerstner;
  r.WaveHeight = 3.5f;
  r.WaveLength = 80;
  r.Head = false;
  r.Duration = 45;
  r.Dt = 0.02;
  // 57.4 ft/s less 20.2 ft/s for an 80 ft wave: one overtaken every 2.2 s.
  r.Motion = Motion(34, 3.6, 1.2);
  r.LookAt =
      "A fast boat in following seas: it overtakes a trochoidal wave every two seconds or so, "
      "pitching bow up as it climbs the back of each wave and bow down as it runs down the "
      "face. The hull comes from a spline offset table with a second chine; the chine drawn is "
      "the upper, outer one.";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D09HIGH";
  r.BoatFile = "SPLC60.BOT";
  r.Title = "60 ft motor yacht in a high Stokes head sea (5 terms)";
  r.Sea = SeaState::Stokes;
  r.WaveHeight = 6.0f;
  r.WaveLength = 130;
  r.Head = true;
  r.StokesTerms = 5;
  r.Duration = 50;
  r.Dt = 0.04;
  r.Motion = Motion(20, 3.2, 1.6);
  r.LookAt =
      "The highest waves of the set, 6 ft from trough to crest, met head on by the largest "
      "boat. A wave is more than two boat lengths long: the yacht rides up each crest, pitches "
      "over it and drops into the trough behind it, for a moment in free fall. The hull comes "
      "from a spline offset table with chine flats (third variant).";
  runs.push_back(r);

  r = DemoRunSpec{};
  r.Name = "D10LONG";
  r.BoatFile = "PATROL40.BOT";
  r.Title = "Long passage: 40 ft patrol boat in a random following sea, 200,001 steps";
  r.Sea = SeaState::Random;
  r.WaveHeight = 2.0f;
  r.WaveLength = 70;
  r.Head = false;
  r.Components = 24;
  r.PriorDuration = 1200;
  // With Dt this gives the 200,001 steps written out in the title, and the 33 minutes 20 seconds
  // of the text; change them together.
  r.Duration = 2000;
  r.Dt = 0.01;
  r.Motion = Motion(26, 3.8, 1.1);
  r.LookAt =
      "A run of 33 minutes 20 seconds, far longer than the others. With this many steps the "
      "time bar moves in strides: its arrows still move one step, but a click in the bar "
      "beside the thumb jumps 200 steps (2 s). Drag the thumb to any time and press Go: the "
      "video plays in real time from there. The sea is irregular, so no stretch of the run "
      "looks quite like another.";
  runs.push_back(r);

  return runs;
}

// The design series: the 40 ft patrol boat in random head seas of 1 to 4 ft at 15 to 35 kt. The
// sea is the same spectrum scaled: a steepness of 1/30 (significant length 30 ft a foot of
// height), the waves of a growing sea lengthening with their height, 30 components running for
// 15 minutes before each run. The running trim falls from 5 deg at 15 kt to 3 deg at 35 kt and
// the stern rises from 1.3 ft to 0.9 ft below the calm water line, as a planing hull's do with
// speed. Each run lasts 300 s at steps of 0.02 s, long enough for well over 100 impacts.
std::vector<DemoRunSpec> SeriesRuns() {
  // Twenty runs, grouped by height with the speed rising inside each group: H1FT15KT, H1FT20KT and
  // so on to H4FT35KT.
  std::vector<DemoRunSpec> runs;
  for (const int height : {1, 2, 3, 4}) {
    for (const int knots : {15, 20, 25, 30, 35}) {
      // The divisor has to be a floating-point number: in whole numbers each speed below 35 kt
      // would give 0 and so the trim and immersion of 15 kt.
      const double above15 = (knots - 15) / 20.0;  // 0 at 15 kt, 1 at 35 kt
      // Declared inside the loop, so each run starts from the defaults and needs no reset.
      DemoRunSpec r;
      r.Name = "H" + std::to_string(height) + "FT" + std::to_string(knots) + "KT";
      r.BoatFile = kSeriesBoatFile;
      r.Title = "Design series: 40 ft patrol boat at " + std::to_string(knots) +
                " kt in a random head sea of " + std::to_string(height) + " ft";
      r.Sea = SeaState::Random;
      r.WaveHeight = static_cast<float>(height);
      // Proportional to the height, which keeps the steepness at 1/30: 30 ft of length at 1 ft,
      // 120 ft at 4 ft.
      r.WaveLength = static_cast<float>(30 * height);
      r.Head = true;
      r.Components = 30;
      r.PriorDuration = 900;
      r.Duration = 300;
      r.Dt = 0.02;
      // Linear between the two end speeds: at 25 kt above15 is 0.5, giving a trim of 4.0 deg and
      // an immersion of 1.1 ft. NaturalPeriod and DampingRatio stay at their defaults here; the
      // tuning the text below speaks of is not done in this loop.
      r.Motion = Motion(knots, 5.0 - 2.0 * above15, 1.3 - 0.4 * above15);
      r.FollowsImpactRelation = true;
      // The same text for each run, with the speeds, heights, duration and formula written out by
      // hand. Keep it in step with the two loops, Duration and SeriesImpactA110G.
      r.LookAt =
          "One run of the design series of the folder: the same hull at 15, 20, 25, 30 and 35 kt "
          "in random head seas of 1, 2, 3 and 4 ft significant height, each run 300 s long so "
          "that it has well over 100 impacts and its A1/100 a value. Its vertical accelerations "
          "grow with speed and wave height as a planing hull's do: the response of heave and "
          "pitch is tuned for each run so that the mean of the highest tenth of its impacts (its "
          "A1/10) is what Savitsky and Brown's empirical relation for planing hulls in head seas "
          "gives, n = 0.0104 (H/b + 0.084) (trim/4) (5/3 - deadrise/30) (V/sqrt(L))^2 (L/b) / "
          "C_D with the load coefficient C_D = weight / (64 lb/ft^3 b^3). vrdtool limits finds "
          "from these runs the speed each sea allows, say for an A1/10 of at most 1.5 g.";
      runs.push_back(r);
    }
  }
  return runs;
}

// Expected mean of the highest tenth of the impact accelerations, in g, by the relation quoted in
// the LookAt text of SeriesRuns. Units are fixed by the constants: feet, pounds, knots and
// degrees. Beam, length and weight must be above zero, since the formula divides by each of them.
double SeriesImpactA110G(const PlaningImpactCase& c) {
  constexpr double kSeaWaterWeight = 64;  // lb/ft^3
  const double b = c.BeamFt, L = c.LengthFt;
  // Dimensionless: 16,000 lb on a 10 ft beam gives 16000 / (64 x 1000) = 0.25.
  const double load = c.WeightLb / (kSeaWaterWeight * b * b * b);  // C_D
  const double speedLength = c.SpeedKnots / std::sqrt(L);          // V / sqrt(L), kt/ft^0.5
  // With that load, a 40 ft length, 2 ft waves, 4 deg trim, 20 deg deadrise and 20 kt: 0.0104 x
  // 0.284 x 1 x 1 x 10 x 4 / 0.25 = 0.47 g. The length cancels between speedLength squared and L /
  // b, so it does not affect the result. The 0.084 keeps the value above zero even at zero wave
  // height, and the deadrise factor falls to zero at 50 deg.
  return 0.0104 * (c.SignificantHeightFt / b + 0.084) * (c.TrimDeg / 4) *
         (5.0 / 3.0 - c.DeadriseDeg / 30) * speedLength * speedLength * (L / b) / load;
}

}  // namespace vrd::demo
