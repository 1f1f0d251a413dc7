// Sea model set-up: the constants of the regular seas, the frequencies of the random sea's
// components and the 241-point profile of the Stokes sea; see sea.h.
#include <cmath>
#include <numbers>
#include <string>

#include "core/errors.h"
#include "sea/sea.h"

namespace vrd {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfGravity = 16.09;                // g / 2, ft/s^2
constexpr double kInvGravity = 0.031075201988812928;  // 1 / g = 50 / 1609, s^2/ft
// 2 pi g with pi = 3.14159265359: the runs were computed with this product, so the wave
// frequencies here match theirs to the last digit.
constexpr double kTwoPiGravity = 202.1929031850524;  // ft/s^2
// (5/16) (2 pi g)^2 to two decimals: the constant of the random sea's spectrum.
constexpr double kSpectrumConst = 12775.62;  // ft^2/s^4

// Coefficients of the Stokes harmonics: B_j = sum over p of kStokesCoef[j-1][p] eps^(j+2p).
// The leading coefficient of B_j is j^(j-1) / (j-1)!; a zero ends a row.
constexpr double kStokesCoef[kMaxStokesTerms][5] = {
    {1.0, -3.0 / 2.0, -1.0 / 24.0, -3007.0 / 1440.0, -1617319.0 / 302400.0},
    {2.0, -5.0, 19.0 / 6.0, -283.0 / 40.0, -165617.0 / 16800.0},
    {9.0 / 2.0, -31.0 / 2.0, 113.0 / 6.0, -42521.0 / 1440.0, 0.0},
    {32.0 / 3.0, -839.0 / 18.0, 88307.0 / 1080.0, 0.0, 0.0},
    {625.0 / 24.0, -39647.0 / 288.0, 5396111.0 / 17280.0, 0.0, 0.0},
    {324.0 / 5.0, -120487.0 / 300.0, 0.0, 0.0, 0.0},
    {117649.0 / 720.0, -50164867.0 / 43200.0, 0.0, 0.0, 0.0},
    {131072.0 / 315.0, 0.0, 0.0, 0.0, 0.0},
    {4782969.0 / 4480.0, 0.0, 0.0, 0.0, 0.0},
};

// x^(1/4) as exp(ln(x) / 4), 0 for x <= 1e-300 (the power function of the hull and sea
// formulas; its base is never negative here).
double QuarterPower(double x) {
  return x <= 1e-300 ? 0.0 : std::exp(0.25 * std::log(x));
}

// A sqrt that raises FloatError for a negative argument instead of returning NaN.
double Sqrt(double x) {
  return Finite(std::sqrt(Finite(x)));
}

bool Usable(double v) {
  return v != 0.0 && std::isfinite(v);
}

// A float field of the run that the sea is made of must be a number: a NaN or an infinity is
// a damaged file, refused with the field's name rather than drawn as some sea.
void RequireNumber(const char* field, float v, const char* meaning) {
  if (!std::isfinite(v)) {
    throw RunError(std::string(field) + " " + std::to_string(v) + ": the " + meaning +
                   " must be a number");
  }
}

// Refuses a run whose sea the tables cannot hold, or whose wave fields are not numbers.
void CheckRun(const RunParams& run) {
  RequireNumber("WHHS", run.WHHS, "wave height");
  RequireNumber("WSteep", run.WSteep, "wave steepness");
  if (run.Waves < 0 || run.Waves > 4) {
    throw RunError("Waves " + std::to_string(run.Waves) +
                   ": the sea state must be 0 (random) to 4 (Stokes)");
  }
  const auto state = static_cast<SeaState>(run.Waves);
  if (state == SeaState::Random && run.RWvN > kMaxComponents) {
    throw RunError("RWvN " + std::to_string(run.RWvN) + ": a random sea has at most 40 components");
  }
  if (state == SeaState::Random) {
    RequireNumber("RWvTdelay", run.RWvTdelay, "prior duration of the random sea");
  }
  if (state == SeaState::Stokes && (run.Stokes < 1 || run.Stokes > kMaxStokesTerms)) {
    throw RunError("Stokes " + std::to_string(run.Stokes) + ": the Stokes series has 1 to 9 terms");
  }
}

// Random sea of N components of equal amplitude H / sqrt(8 N): the spectrum
// S(w) ~ w^-5 exp(-B / w^4), B = 4 * 12775.62 * s^2 / H^2, whose share of energy below w is
// exp(-B / w^4). Component D sits where that share is (2D - 1) / (2N), the middle of the D-th
// of N bands of equal energy:
//   w_D = (B / ln(2N / (2D - 1)))^(1/4),  k_D = w_D^2 / g.
void SetUpRandom(double H, double s, int N, SeaModel& sea) {
  sea.CompAmp = Finite(H / std::sqrt(8.0 * N));  // N >= 1 here
  const double B = Finite(4.0 * kSpectrumConst * s * s / (H * H));
  for (int D = 1; D <= N; ++D) {
    // 2N / (2D - 1) > 1 for D <= N, so the logarithm is positive.
    const double share = std::log(2.0 * N / (2.0 * D - 1.0));
    const double omegaD = Finite(QuarterPower(B / share));
    sea.CompOmega[D - 1] = omegaD;
    sea.CompWaveNum[D - 1] = Finite(omegaD * omegaD * kInvGravity);
  }
}

// Stokes sea of n terms (1..9) for steepness s and wavelength lambda.
//   eps = pi s = k a;  c0 = sqrt(g lambda / 2 pi);  c = c0 sqrt(Q)
// Profile over one wavelength, theta_i = pi + i pi / 120 (i = 0..240, trough to trough),
// t_j = (B_j / j) cos(j theta_i):
//   eta_i = (lambda / 2 pi) (t_1 + ... + t_n)
//   x_i   = (theta_i + t_1 + ... + t_(n-1)) / 2 pi - 1/2   (fraction of the wavelength)
void SetUpStokes(double s, double lambda, int n, bool head, SeaModel& sea) {
  const double eps = kPi * s;
  const double c0 = Sqrt(kHalfGravity * lambda / kPi);
  const StokesSeries series = StokesCoefficients(eps, n);
  const double* B = series.B;
  const double Q = series.Q;
  const double c = c0 * Sqrt(Q);
  sea.PhaseSpeed = head ? c : -c;

  const double heightScale = lambda / (2.0 * kPi);
  for (int i = 0; i < kStokesPoints; ++i) {
    const double theta = kPi + i * kPi / 120.0;
    double etaSum = 0.0;
    double xSum = 0.0;
    for (int j = 1; j <= n; ++j) {
      const double t = (B[j] / j) * std::cos(j * theta);
      etaSum += t;
      if (j < n) {
        xSum += t;
      }
    }
    sea.StokesEta[i] = ToSingle(heightScale * etaSum);
    sea.StokesX[i] = ToSingle((theta + xSum) / (2.0 * kPi) - 0.5);
  }
}

}  // namespace

// B_j = sum over p of coef(j, p) eps^(j + 2p), powers up to eps^10;
// Q = 1 + e2 + e4 / 2 + e6 / 4 - (22/45) e8 - (115069/25200) e10   (e_m = eps^m)
StokesSeries StokesCoefficients(double eps, int n) {
  StokesSeries series;
  if (n == 1) {
    series.B[1] = eps;
    return series;
  }
  double e[11] = {1.0};  // e[m] = eps^m, each power the previous one times eps
  for (int m = 1; m <= 10; ++m) {
    e[m] = e[m - 1] * eps;
  }
  for (int j = 1; j <= kMaxStokesTerms; ++j) {
    for (int p = 0; p < 5 && j + 2 * p <= 10; ++p) {
      series.B[j] += kStokesCoef[j - 1][p] * e[j + 2 * p];
    }
  }
  series.Q =
      1.0 + e[2] + 0.5 * e[4] + 0.25 * e[6] - (22.0 / 45.0) * e[8] - (115069.0 / 25200.0) * e[10];
  return series;
}

void SetUpSea(const RunParams& run, SeaModel& sea, Messages& /*messages*/) {
  CheckRun(run);
  sea = SeaModel{};
  const auto state = static_cast<SeaState>(run.Waves);  // 0..4, checked above
  sea.State = state;
  sea.DirSign = run.Head != 0 ? 1.0f : -1.0f;
  if (state == SeaState::Random) {
    sea.Delay = run.RWvTdelay;  // a number, checked above
  }

  const double H = run.WHHS;    // ft
  const double s = run.WSteep;  // -
  if (state == SeaState::Random) {
    sea.CompCount = run.RWvN;
  }
  const bool shaped = Usable(H) && Usable(s);
  sea.Flat = state == SeaState::Flat || !shaped || (state == SeaState::Random && run.RWvN < 1);
  // A flat sea with a height and steepness still gets its wave constants (they are shown), but
  // nothing is divided by a zero height or steepness.
  if (!shaped) {
    return;
  }

  // lambda = H / s;  w = sqrt(2 pi g / lambda), the deep-water frequency;  a = H / 2
  const double lambda = Divide(H, s);
  sea.WaveLength = lambda;
  sea.WaveOmega = Sqrt(kTwoPiGravity / lambda);
  sea.WaveAmp = 0.5 * H;

  switch (state) {
    case SeaState::Random:
      if (run.RWvN >= 1) {
        SetUpRandom(H, s, run.RWvN, sea);
      }
      break;
    case SeaState::Sinusoid:
      // k = w^2 / g
      sea.WaveNum = Finite(sea.WaveOmega * sea.WaveOmega * kInvGravity);
      break;
    case SeaState::Stokes:
      SetUpStokes(s, lambda, run.Stokes, run.Head != 0, sea);
      break;
    case SeaState::Flat:
    case SeaState::Gerstner:
      // c = sqrt(g lambda / 2 pi), never negative for these states
      sea.PhaseSpeed = Sqrt(kGravity * lambda * (1.0 / (2.0 * kPi)));
      break;
  }
}

const char* SeaStateName(std::int16_t waves) {
  switch (static_cast<SeaState>(waves)) {
    case SeaState::Random:
      return "Random Sea";
    case SeaState::Flat:
      return "Flat Sea";
    case SeaState::Sinusoid:
      return "Sinusoidal Sea";
    case SeaState::Gerstner:
      return "Gerstner Sea";
    case SeaState::Stokes:
      return "Stokes Sea";
  }
  return "?";
}

}  // namespace vrd
