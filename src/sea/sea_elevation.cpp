// Sea surface elevation at a place and time for each sea state, the trochoid solver, the
// Stokes profile look-up and the surface tilt; see sea.h.
#include <cmath>

#include "core/errors.h"
#include "sea/sea.h"

namespace vrd {

namespace {

constexpr const char* kNoConverge = "WTROCH NO CONVERGE";
constexpr double kTwoPi11 = 6.28318530718;  // 2 pi to 11 decimals, as the runs used it
constexpr int kLastPoint = kStokesPoints - 1;

// Trochoid (Gerstner sea). Crest at u = 0, troughs at u = +-lambda/2:
//   u  = X' + c t
//   x0 = u - trunc(u / lambda) lambda        (in (-lambda, lambda))
//   K  = 2 pi / lambda;  X - a sin(K X) = x0;  eta = a cos(K X)
double Trochoid(const SeaModel& sea, double Xp, double t, Messages& messages) {
  const double lambda = sea.WaveLength;  // non-zero: a flat sea never gets here
  const double a = sea.WaveAmp;
  const double u = Finite(Xp + sea.PhaseSpeed * t);
  const double F = u / lambda;
  const double x0 = u - std::trunc(F) * lambda;
  const double K = kTwoPi11 / lambda;
  const double X = WTroch(x0, a, K, messages);
  return a * std::cos(K * X);
}

// Stokes sea: the profile table at the phase of u = X' + c t (c negative in following seas).
//   phi = F - floor(F), F = u / lambda, in [0, 1) also for negative u
double Stokes(const SeaModel& sea, double Xp, double t) {
  const double u = Finite(Xp + sea.PhaseSpeed * t);
  const double F = u / sea.WaveLength;
  return StokesLookup(sea, F - std::floor(F));
}

// Random sea: eta = sum over D = 1..N of A sin(w_D (t + Td) + k_D X'), all components in phase
// at X' = 0, t + Td = 0.
double Random(const SeaModel& sea, double Xp, double t) {
  const double tau = t + sea.Delay;
  const int N = sea.CompCount < kMaxComponents ? sea.CompCount : kMaxComponents;
  double eta = 0.0;
  for (int D = 0; D < N; ++D) {
    eta += sea.CompAmp * std::sin(sea.CompOmega[D] * tau + sea.CompWaveNum[D] * Xp);
  }
  return eta;
}

}  // namespace

double WTroch(double x0, double A, double K, Messages& messages) {
  // Newton on f(X) = A sin(K X) + x0 - X, f'(X) = d cos(K X) - 1 with d = K A. For d > 1/2
  // the derivative swings close to 0 over a wave and full steps overshoot, so they are
  // relaxed to 0.7. |f| < 1e-5 ft is far below a pixel at any boat length drawn.
  const double d = K * A;
  const double r = d > 0.5 ? 0.7 : 1.0;
  double X = x0;
  for (int update = 0; update < 201; ++update) {
    const double f = A * std::sin(K * X) + x0 - X;
    if (std::fabs(f) < 1e-5) {
      return X;
    }
    // A zero derivative (possible only for d >= 1, a trochoid that loops) would throw X to
    // infinity; stop with the last finite iterate instead.
    const double next = X - r * f / (d * std::cos(K * X) - 1.0);
    if (!std::isfinite(next)) {
      break;
    }
    X = next;
  }
  messages.Report(kNoConverge);
  return X;
}

double StokesLookup(const SeaModel& sea, double phi) {
  Finite(phi);
  const float* xs = sea.StokesX;
  const float* eta = sea.StokesEta;
  // Nearest point by phase, ties to even; phi in [0, 1) gives 0..240.
  const double nearest = std::nearbyint(240.0 * phi);
  const int i = nearest < 0.0 ? 0 : nearest > kLastPoint ? kLastPoint : static_cast<int>(nearest);
  if (static_cast<double>(xs[i]) == phi) {
    return eta[i];
  }
  int hi = i > 0 ? i : 1;
  int lo = hi - 1;
  if (xs[hi] < phi) {
    while (xs[hi] < phi && hi < kLastPoint) {
      lo = hi;
      ++hi;
    }
  } else {
    while (xs[lo] > phi && lo > 0) {
      hi = lo;
      --lo;
    }
  }
  // w = (phi - x_lo) / (x_hi - x_lo); eta = w eta_hi + (1 - w) eta_lo
  const double w = Divide(phi - xs[lo], static_cast<double>(xs[hi]) - xs[lo]);
  return w * eta[hi] + (1.0 - w) * eta[lo];
}

double SurfaceTilt(double xs, double m, double x1, double x2) {
  // For xs > x1:  m ((x1 + x2) / 2 - xs) (1 - exp(-10 (xs - x1) / (x2 - x1)))
  // The fade reaches 1 - e^-10 of the full line at x2. A tilt of no length (x2 = x1) and a
  // zero slope add nothing.
  if (!(xs - x1 > 0.0) || m == 0.0 || x2 == x1) {
    return 0.0;
  }
  const double fade = 1.0 - std::exp(-10.0 * (xs - x1) / (x2 - x1));
  return fade * m * ((x1 + x2) / 2.0 - xs);
}

double SeaElevation(const SeaModel& sea, double t, double xb, double xs, const Tilt& tilt,
                    Messages& messages) {
  double eta = 0.0;
  if (!sea.Flat) {
    // X' = DirSign (xb - xs): head seas run towards decreasing course position.
    const double Xp = sea.DirSign * (xb - xs);
    switch (sea.State) {
      case SeaState::Flat:
        break;
      case SeaState::Sinusoid:
        // eta = a sin(w t + k X')
        eta = sea.WaveAmp * std::sin(sea.WaveOmega * t + sea.WaveNum * Xp);
        break;
      case SeaState::Gerstner:
        eta = Trochoid(sea, Xp, t, messages);
        break;
      case SeaState::Stokes:
        eta = Stokes(sea, Xp, t);
        break;
      case SeaState::Random:
        eta = Random(sea, Xp, t);
        break;
    }
  }
  return Finite(eta + SurfaceTilt(xs, tilt.m, tilt.x1, tilt.x2));
}

}  // namespace vrd
