// Sea model set-up: the constants of each sea state for H = 4 ft, s = 0.05, the random sea's
// components, the Stokes series and profile, and the runs that are refused or drawn flat.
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

RunParams Sea(SeaState state, float H = 4.0f, float s = 0.05f, bool head = true) {
  RunParams run = test::SampleRun();
  run.Waves = static_cast<std::int16_t>(state);
  run.WHHS = H;
  run.WSteep = s;
  run.Head = head ? 1 : 0;
  return run;
}

struct Prepared {
  SeaModel sea;
  Messages messages;
  explicit Prepared(const RunParams& run) { SetUpSea(run, sea, messages); }
};

// `actual` rounds to the quoted decimal text: within half a unit of its last digit, plus
// 2e-8 relative for the run's steepness 0.05 stored as a float (0.05000000075).
void ExpectQuoted(const char* quoted, double actual) {
  const std::string text = quoted;
  const auto dot = text.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  const double expected = std::stod(text);
  EXPECT_NEAR(actual, expected, 0.5 * std::pow(10.0, -decimals) + 2e-8 * std::fabs(expected))
      << "quoted " << quoted;
}

TEST(SeaSetUp, RegularSeaConstants) {
  // lambda = H / s = 80 ft, w = sqrt(2 pi g / 80), a = H / 2.
  for (SeaState state : {SeaState::Flat, SeaState::Sinusoid, SeaState::Gerstner}) {
    SCOPED_TRACE(static_cast<int>(state));
    Prepared u(Sea(state));
    ExpectQuoted("80.0", u.sea.WaveLength);
    ExpectQuoted("1.5897834", u.sea.WaveOmega);
    ExpectQuoted("2.0", u.sea.WaveAmp);
    EXPECT_EQ(u.sea.Flat, state == SeaState::Flat);
  }
  ExpectQuoted("0.0785398", Prepared(Sea(SeaState::Sinusoid)).sea.WaveNum);
  // c = sqrt(g lambda / 2 pi), positive in following seas too.
  ExpectQuoted("20.241751", Prepared(Sea(SeaState::Flat)).sea.PhaseSpeed);
  ExpectQuoted("20.241751", Prepared(Sea(SeaState::Gerstner, 4, 0.05f, false)).sea.PhaseSpeed);
}

TEST(SeaSetUp, DirSignFollowsHead) {
  EXPECT_EQ(Prepared(Sea(SeaState::Sinusoid, 4, 0.05f, true)).sea.DirSign, 1.0f);
  EXPECT_EQ(Prepared(Sea(SeaState::Sinusoid, 4, 0.05f, false)).sea.DirSign, -1.0f);
  EXPECT_EQ(Prepared(Sea(SeaState::Flat, 0, 0, false)).sea.DirSign, -1.0f);
}

TEST(SeaSetUp, RandomSeaComponents) {
  struct Case {
    int N;
    const char* amp;
    std::vector<const char*> omega;
  };
  const Case cases[] = {
      {1, "1.4142136", {"1.8422948"}},
      {3, "0.8164966", {"1.4529330", "1.8422948", "2.5725036"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.N);
    RunParams run = Sea(SeaState::Random);
    run.RWvN = static_cast<std::int16_t>(c.N);
    Prepared u(run);
    EXPECT_FALSE(u.sea.Flat);
    EXPECT_EQ(u.sea.CompCount, c.N);
    ExpectQuoted(c.amp, u.sea.CompAmp);
    for (int d = 0; d < c.N; ++d) {
      ExpectQuoted(c.omega[static_cast<std::size_t>(d)], u.sea.CompOmega[d]);
      const double omega = u.sea.CompOmega[d];
      EXPECT_NEAR(u.sea.CompWaveNum[d], omega * omega / kGravity, 1e-15);  // k = w^2 / g
    }
  }
  // Forty components: frequencies rise with D.
  RunParams run = Sea(SeaState::Random);
  run.RWvN = 40;
  Prepared u(run);
  for (int d = 1; d < 40; ++d) {
    EXPECT_GT(u.sea.CompOmega[d], u.sea.CompOmega[d - 1]);
  }
}

TEST(SeaSetUp, StokesSeriesForFiveTerms) {
  // eps = pi * 0.05
  const StokesSeries s = StokesCoefficients(0.1570796326794897, 5);
  ExpectQuoted("0.1512567", s.B[1]);
  ExpectQuoted("0.04634884", s.B[2]);
  ExpectQuoted("0.01600147", s.B[3]);
  ExpectQuoted("0.005824067", s.B[4]);
  ExpectQuoted("0.002183745", s.B[5]);
  ExpectQuoted("1.0249819", s.Q);

  RunParams run = Sea(SeaState::Stokes);
  run.Stokes = 5;
  Prepared u(run);
  ExpectQuoted("20.493031", u.sea.PhaseSpeed);
  ExpectQuoted("-1.685729", u.sea.StokesEta[0]);
  ExpectQuoted("2.312938", u.sea.StokesEta[120]);
  ExpectQuoted("3.998667", u.sea.StokesEta[120] - u.sea.StokesEta[0]);
  ExpectQuoted("-0.02100210", u.sea.StokesX[0]);
  ExpectQuoted("0.2465434", u.sea.StokesX[60]);
  ExpectQuoted("0.5288422", u.sea.StokesX[120]);
  ExpectQuoted("0.9789979", u.sea.StokesX[240]);
  run.Head = 0;
  ExpectQuoted("-20.493031", Prepared(run).sea.PhaseSpeed);
}

TEST(SeaSetUp, StokesOneTermIsACosine) {
  RunParams run = Sea(SeaState::Stokes);
  run.Stokes = 1;
  Prepared u(run);
  // Q = 1: c = sqrt(g lambda / 2 pi).
  ExpectQuoted("20.241751", u.sea.PhaseSpeed);
  for (int i = 0; i <= 240; ++i) {
    SCOPED_TRACE(i);
    const double theta = std::numbers::pi + i * std::numbers::pi / 120;
    EXPECT_NEAR(u.sea.StokesEta[i], 2.0 * std::cos(theta), 1e-6);
    EXPECT_FLOAT_EQ(u.sea.StokesX[i], static_cast<float>(i / 240.0));
  }
  EXPECT_FLOAT_EQ(u.sea.StokesEta[0], -2.0f);
  EXPECT_FLOAT_EQ(u.sea.StokesEta[120], 2.0f);
  EXPECT_FLOAT_EQ(u.sea.StokesEta[240], -2.0f);
}

TEST(SeaSetUp, StokesProfileSpansOneWavelengthForEveryLength) {
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    RunParams run = Sea(SeaState::Stokes);
    run.Stokes = static_cast<std::int16_t>(n);
    Prepared u(run);
    EXPECT_NEAR(u.sea.StokesX[240] - u.sea.StokesX[0], 1.0, 2e-7);
    for (int i = 1; i <= 240; ++i) {
      ASSERT_GT(u.sea.StokesX[i], u.sea.StokesX[i - 1]) << i;
    }
  }
}

TEST(SeaSetUp, RefusesWhatTheTablesCannotHold) {
  struct Case {
    int waves;
    int rwvn;
    int stokes;
    const char* named;  // field and value in the message
  };
  const Case cases[] = {
      {7, 0, 5, "Waves 7"},  {-1, 0, 5, "Waves -1"},  {0, 41, 5, "RWvN 41"},
      {4, 0, 0, "Stokes 0"}, {4, 0, 10, "Stokes 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    RunParams run = Sea(SeaState::Sinusoid);
    run.Waves = static_cast<std::int16_t>(c.waves);
    run.RWvN = static_cast<std::int16_t>(c.rwvn);
    run.Stokes = static_cast<std::int16_t>(c.stokes);
    SeaModel sea;
    Messages messages;
    try {
      SetUpSea(run, sea, messages);
      ADD_FAILURE() << "not refused";
    } catch (const RunError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  // The counts of other sea states are not looked at.
  RunParams run = Sea(SeaState::Sinusoid);
  run.RWvN = 41;
  run.Stokes = 0;
  EXPECT_NO_THROW(Prepared{run});
}

TEST(SeaSetUp, ZeroHeightOrSteepnessIsFlat) {
  struct Case {
    SeaState state;
    float H, s;
    int rwvn;
  };
  const Case cases[] = {
      {SeaState::Sinusoid, 0, 0.05f, 0}, {SeaState::Sinusoid, 4, 0, 0},
      {SeaState::Gerstner, 0, 0, 0},     {SeaState::Stokes, 0, 0.05f, 0},
      {SeaState::Stokes, 4, 0, 0},       {SeaState::Random, 0, 0.05f, 3},
      {SeaState::Random, 4, 0, 3},       {SeaState::Random, 4, 0.05f, 0},
      {SeaState::Random, 4, 0.05f, -2},  {SeaState::Flat, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.state) << " H " << c.H << " s " << c.s << " N " << c.rwvn);
    RunParams run = Sea(c.state, c.H, c.s);
    run.RWvN = static_cast<std::int16_t>(c.rwvn);
    run.Stokes = 5;
    Prepared u(run);
    EXPECT_TRUE(u.sea.Flat);
    for (double x : {-40.0, 0.0, 13.0, 55.5}) {
      EXPECT_EQ(SeaElevation(u.sea, 3.7, 100, x, Tilt{0, kTiltOff, 1}, u.messages), 0);
    }
  }
}

// A wave field that is not a number is a damaged run file: refused with the field's name, in
// every sea state (a flat sea too: the file is damaged whatever it shows).
TEST(SeaSetUp, NonFiniteWaveFieldsAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    SeaState state;
    float H, s, delay;
    const char* field;
  };
  const Case cases[] = {
      {SeaState::Stokes, nan, 0.05f, 0, "WHHS nan"},
      {SeaState::Flat, -inf, 0.05f, 0, "WHHS -inf"},
      {SeaState::Sinusoid, 4, inf, 0, "WSteep inf"},
      {SeaState::Random, inf, 0.05f, 0, "WHHS inf"},
      {SeaState::Random, 4, 0.05f, nan, "RWvTdelay nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    RunParams run = Sea(c.state, c.H, c.s);
    run.RWvN = 3;
    run.Stokes = 5;
    run.RWvTdelay = c.delay;
    SeaModel sea;
    Messages messages;
    try {
      SetUpSea(run, sea, messages);
      ADD_FAILURE() << "not refused";
    } catch (const RunError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.field, 0), 0u) << e.what();
    }
  }
  // The prior duration belongs to the random sea only.
  RunParams sinusoid = Sea(SeaState::Sinusoid, 4, 0.05f);
  sinusoid.RWvTdelay = nan;
  EXPECT_NO_THROW(Prepared{sinusoid});
}

TEST(SeaSetUp, FormulasLeavingTheRealsRaiseFloatError) {
  // A negative wavelength (height and steepness of opposite signs) has no frequency, and at a
  // steepness of 0.6 the Stokes dispersion factor Q is negative.
  RunParams stokes = Sea(SeaState::Stokes, 4, 0.6f);
  stokes.Stokes = 9;
  for (const RunParams& run :
       {Sea(SeaState::Sinusoid, 4, -0.05f), Sea(SeaState::Gerstner, -4, 0.05f), stokes}) {
    SeaModel sea;
    Messages messages;
    EXPECT_THROW(SetUpSea(run, sea, messages), FloatError);
  }
}

}  // namespace
}  // namespace vrd
