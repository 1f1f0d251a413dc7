// Sea surface elevation: each sea state's examples, the trochoid solver, the Stokes look-up,
// the direction in which crests travel and the surface tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.h"
#include "sea/sea.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

constexpr double kPi = std::numbers::pi;

// A set-up sea of H = 4 ft, s = 0.05 (lambda 80 ft, a 2 ft) unless told otherwise.
struct TestSea {
  RunParams run = test::SampleRun();
  SeaModel sea;
  std::vector<std::string> log;
  Messages messages;

  explicit TestSea(SeaState state, bool head = true, int terms = 5, int components = 1,
                   float H = 4.0f, float s = 0.05f) {
    messages.AttachLog(&log);
    run.Waves = static_cast<std::int16_t>(state);
    run.Head = head ? 1 : 0;
    run.Stokes = static_cast<std::int16_t>(terms);
    run.RWvN = static_cast<std::int16_t>(components);
    run.WHHS = H;
    run.WSteep = s;
    SetUpSea(run, sea, messages);
  }
  // Elevation without tilt at course position xb - xs = x, time t.
  double Eta(double x, double t) { return SeaElevation(sea, t, x, 0.0, Tilt{}, messages); }
};

TEST(SeaElevation, SinusoidQuarterPeriod) {
  TestSea s(SeaState::Sinusoid);
  EXPECT_NEAR(SeaElevation(s.sea, 0, 12.5, 12.5, Tilt{0, kTiltOff, 1}, s.messages), 0.0, 1e-15);
  EXPECT_NEAR(s.Eta(0, kPi / (2 * s.sea.WaveOmega)), 2.0, 1e-12);
  // A quarter wavelength ahead (x = -20 in head seas): a crest at t = 0 as well.
  EXPECT_NEAR(s.Eta(20, 0), 2.0, 1e-12);
}

TEST(SeaElevation, GerstnerTrochoid) {
  TestSea s(SeaState::Gerstner);
  // t = 0, head seas: u = x.
  EXPECT_NEAR(s.Eta(0, 0), 2.0, 1e-9);    // crest
  EXPECT_NEAR(s.Eta(40, 0), -2.0, 1e-9);  // trough
  EXPECT_NEAR(s.Eta(-40, 0), -2.0, 1e-9);
  EXPECT_NEAR(s.Eta(20, 0), -0.3091398, 5e-7);
  EXPECT_NEAR(s.Eta(-30, 0), -1.547689, 5e-7);
  // Whole wavelengths further give the same point of the wave.
  EXPECT_NEAR(s.Eta(20 + 3 * s.sea.WaveLength, 0), -0.3091398, 5e-7);
  EXPECT_NEAR(s.Eta(20 - 2 * s.sea.WaveLength, 0), -0.3091398, 5e-7);
  EXPECT_TRUE(s.log.empty());

  Messages m;
  const double K = 2 * kPi / 80;
  EXPECT_NEAR(WTroch(20, 2, K, m), 21.97597, 5e-5);
  EXPECT_NEAR(WTroch(-30, 2, K, m), -31.26675, 5e-5);
}

TEST(SeaElevation, SteepTrochoidConvergesWithRelaxation) {
  // s = 0.25: d = K a = pi s = 0.785 > 1/2, the relaxed iteration.
  std::vector<std::string> log;
  Messages m;
  m.AttachLog(&log);
  const double A = 10, K = 2 * kPi / 80;
  for (double x0 = -79.5; x0 < 80; x0 += 0.5) {
    const double X = WTroch(x0, A, K, m);
    EXPECT_LT(std::fabs(X - A * std::sin(K * X) - x0), 1e-5) << x0;
  }
  EXPECT_TRUE(log.empty());
  // The Gerstner sea at that steepness: crest and trough heights are still +-a.
  TestSea s(SeaState::Gerstner, true, 5, 1, 20.0f, 0.25f);
  EXPECT_NEAR(s.Eta(0, 0), 10.0, 1e-9);
  EXPECT_NEAR(s.Eta(40, 0), -10.0, 1e-9);
}

TEST(SeaElevation, TrochoidThatDoesNotConvergeIsReported) {
  // d = K A = 10: a looped trochoid, Newton wanders.
  std::vector<std::string> log;
  Messages m;
  m.AttachLog(&log);
  const double X = WTroch(1.2, 10, 1, m);
  EXPECT_TRUE(std::isfinite(X));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "WTROCH NO CONVERGE");
  // d = 1 exactly at K X = 0: the derivative vanishes on the first step; the solver stops
  // there instead of returning an infinity.
  log.clear();
  EXPECT_EQ(WTroch(1e-3, 1e6, 1e-6, m), 1e-3);
  ASSERT_EQ(log.size(), 1u);
}

TEST(SeaElevation, StokesOneTermFollowsTheCosine) {
  TestSea s(SeaState::Stokes, true, 1);
  EXPECT_NEAR(StokesLookup(s.sea, 0.0), -2.0, 1e-6);
  EXPECT_NEAR(StokesLookup(s.sea, 0.5), 2.0, 1e-6);
  // Linear interpolation over 240 intervals: error below a (2 pi / 240)^2 / 8 = 1.7e-4 ft.
  for (double phi = 0.0013; phi < 1.0; phi += 0.0371) {
    EXPECT_NEAR(StokesLookup(s.sea, phi), 2.0 * std::cos(2 * kPi * phi + kPi), 1.8e-4) << phi;
  }
}

TEST(SeaElevation, StokesLookupHitsAndBrackets) {
  TestSea s(SeaState::Stokes, true, 5);
  const float* X = s.sea.StokesX;
  const float* E = s.sea.StokesEta;
  // A phase that is a table abscissa returns its point.
  for (int i : {0, 37, 120, 239}) {
    EXPECT_EQ(StokesLookup(s.sea, X[i]), E[i]) << i;
  }
  // Between two abscissas: the straight line through them (the table's abscissas are shifted
  // from i/240, so the bracket is found by searching from the nearest index).
  for (int i : {3, 60, 130, 200}) {
    const double phi = 0.25 * X[i] + 0.75 * X[i + 1];
    EXPECT_NEAR(StokesLookup(s.sea, phi), 0.25 * E[i] + 0.75 * E[i + 1], 1e-6) << i;
  }
  // Beyond the table's last abscissa (0.979): extrapolated along the last pair.
  const double phi = 0.995;
  const double w = (phi - X[239]) / (X[240] - X[239]);
  EXPECT_NEAR(StokesLookup(s.sea, phi), w * E[240] + (1 - w) * E[239], 1e-6);
}

TEST(SeaElevation, StokesPhaseOfNegativePositions) {
  TestSea s(SeaState::Stokes, true, 5);
  const double lambda = s.sea.WaveLength;
  for (double u : {-5.0, -40.0, -79.0, -123.4}) {
    EXPECT_NEAR(s.Eta(u, 0), s.Eta(u + lambda, 0), 1e-6) << u;
    const double F = u / lambda;
    EXPECT_NEAR(s.Eta(u, 0), StokesLookup(s.sea, F - std::floor(F)), 1e-12) << u;
  }
}

TEST(SeaElevation, RandomSeaOfOneComponent) {
  TestSea s(SeaState::Random, true, 5, 1);
  s.sea.Delay = 37.5;  // the prior duration, as SetUpSea takes it from RWvTdelay
  for (double x : {0.0, -12.0, 33.3}) {
    for (double t : {0.0, 1.25, 9.0}) {
      const double expected =
          s.sea.CompAmp * std::sin(s.sea.CompOmega[0] * (t + 37.5) + s.sea.CompWaveNum[0] * x);
      EXPECT_NEAR(s.Eta(x, t), expected, 1e-12);
    }
  }
}

TEST(SeaElevation, FollowingSeasMirrorThePosition) {
  // X' = DirSign (xb - xs): a following sea at x is the head sea at -x; the Stokes sea's phase
  // speed changes sign too, so there the time is mirrored as well.
  for (SeaState state : {SeaState::Sinusoid, SeaState::Gerstner, SeaState::Random}) {
    SCOPED_TRACE(static_cast<int>(state));
    TestSea head(state, true, 5, 3);
    TestSea follow(state, false, 5, 3);
    for (double x : {-50.0, -7.0, 0.0, 19.0, 61.0}) {
      EXPECT_NEAR(follow.Eta(x, 2.5), head.Eta(-x, 2.5), 1e-9) << x;
    }
  }
  TestSea head(SeaState::Stokes, true, 5);
  TestSea follow(SeaState::Stokes, false, 5);
  for (double x : {-50.0, -7.0, 0.0, 19.0, 61.0}) {
    EXPECT_NEAR(follow.Eta(x, 2.5), head.Eta(-x, -2.5), 1e-9) << x;
  }
}

TEST(SeaElevation, CrestsTravelWithTheSea) {
  // The surface keeps its shape while it moves at its phase speed: eta(x + v dt, t + dt) =
  // eta(x, t), v negative (towards decreasing course position) in head seas, positive in
  // following seas, except the Stokes sea, whose mirrored profile keeps moving backwards.
  struct Case {
    SeaState state;
    bool head;
    double direction;
  };
  const Case cases[] = {
      {SeaState::Sinusoid, true, -1}, {SeaState::Sinusoid, false, 1},
      {SeaState::Gerstner, true, -1}, {SeaState::Gerstner, false, 1},
      {SeaState::Random, true, -1},   {SeaState::Random, false, 1},
      {SeaState::Stokes, true, -1},   {SeaState::Stokes, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << (c.head ? " head" : " follow"));
    TestSea s(c.state, c.head, 5, 1);
    double speed = std::fabs(s.sea.PhaseSpeed);
    if (c.state == SeaState::Sinusoid) {
      speed = s.sea.WaveOmega / s.sea.WaveNum;
    }
    if (c.state == SeaState::Random) {
      speed = s.sea.CompOmega[0] / s.sea.CompWaveNum[0];
    }
    const double dt = 0.7;
    for (double x : {-30.0, -3.0, 8.0, 44.0}) {
      EXPECT_NEAR(s.Eta(x + c.direction * speed * dt, 1.0 + dt), s.Eta(x, 1.0), 1e-6) << x;
    }
  }
}

TEST(SeaElevation, SurfaceTilt) {
  // m = 0.05, from 10 ft to 30 ft.
  struct Case {
    double xs, added;
  };
  const Case cases[] = {{0, 0}, {10, 0}, {20, 0}, {30, -0.4999773}, {40, -0.9999997}};
  TestSea flat(SeaState::Flat);
  TestSea sine(SeaState::Sinusoid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xs);
    EXPECT_NEAR(SurfaceTilt(c.xs, 0.05, 10, 30), c.added, 5e-8);
    EXPECT_NEAR(SeaElevation(flat.sea, 0, 0, c.xs, Tilt{0.05, 10, 30}, flat.messages), c.added,
                5e-8);
    const double wave = SeaElevation(sine.sea, 1, 3, c.xs, Tilt{0, kTiltOff, 30}, sine.messages);
    EXPECT_NEAR(SeaElevation(sine.sea, 1, 3, c.xs, Tilt{0.05, 10, 30}, sine.messages),
                wave + c.added, 5e-8);
  }
  // Far beyond x2 the full line m ((x1 + x2) / 2 - xs).
  EXPECT_NEAR(SurfaceTilt(500, 0.05, 10, 30), 0.05 * (20 - 500), 1e-12);
  // Switched off: a start of 1e7 ft, a zero slope, or an end equal to the start.
  EXPECT_EQ(SurfaceTilt(40, 0.05, kTiltOff, 30), 0);
  EXPECT_EQ(SurfaceTilt(40, 0, 10, 30), 0);
  EXPECT_EQ(SurfaceTilt(40, 0.05, 10, 10), 0);
  // A zero slope adds nothing even where the fade would overflow (end before start).
  EXPECT_EQ(SurfaceTilt(40, 0, 10, 9.99), 0);
}

TEST(SeaElevation, NonFiniteResultRaisesFloatError) {
  TestSea sine(SeaState::Sinusoid);
  EXPECT_THROW(sine.Eta(0, std::numeric_limits<double>::infinity()), FloatError);
  TestSea stokes(SeaState::Stokes);
  EXPECT_THROW(stokes.Eta(std::numeric_limits<double>::quiet_NaN(), 0), FloatError);
  // A tilt ending before it starts grows without bound and overflows.
  TestSea flat(SeaState::Flat);
  EXPECT_THROW(SeaElevation(flat.sea, 0, 0, 40, Tilt{0.05, 10, 9.99}, flat.messages), FloatError);
}

}  // namespace
}  // namespace vrd
