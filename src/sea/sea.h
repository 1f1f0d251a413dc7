// The sea: set-up of the wave model of a run and the elevation of the surface at a place and
// time, for the flat, sinusoidal, trochoidal (Gerstner), Stokes and random seas.
#pragma once

#include <cstdint>

#include "core/messages.h"
#include "files/records.h"

namespace vrd {

inline constexpr double kGravity = 32.18;  // ft/s^2
inline constexpr int kMaxComponents = 40;
inline constexpr int kStokesPoints = 241;
inline constexpr int kMaxStokesTerms = 9;
inline constexpr double kTiltOff = 1e7;  // ft, a tilt start that no drawn point reaches

// The stored `Waves` of a run.
enum class SeaState : std::int16_t {
  Random = 0,
  Flat = 1,
  Sinusoid = 2,
  Gerstner = 3,
  Stokes = 4,
};

struct SeaModel {
  double CompOmega[kMaxComponents] = {};    // rad/s, random-sea component frequencies
  double CompWaveNum[kMaxComponents] = {};  // 1/ft
  float StokesX[kStokesPoints] = {};        // fraction of the wavelength
  float StokesEta[kStokesPoints] = {};      // ft
  double CompAmp = 0;                       // ft
  double WaveLength = 0;                    // ft
  double PhaseSpeed = 0;                    // ft/s (signed for the Stokes sea)
  double WaveOmega = 0;                     // rad/s
  double WaveAmp = 0;                       // ft
  double WaveNum = 0;                       // 1/ft
  std::int16_t CompCount = 0;               // random-sea components
  bool Flat = false;                // height or steepness 0, or no random components: drawn flat
  SeaState State = SeaState::Flat;  // the run's sea state (Waves)
  double Delay = 0;                 // s, prior duration of the random sea (RWvTdelay)
  float DirSign = 1;                // +1 head seas, -1 following seas
};

// The surface tilt of a step: a line of slope -m through zero at (x1 + x2) / 2, faded in from
// x1 (offsets in ft behind the boat position). m = 0, or x1 beyond every offset drawn, turns
// it off.
struct Tilt {
  double m = 0;          // -, slope
  double x1 = kTiltOff;  // ft, where the fade starts
  double x2 = 1;         // ft, where it is complete
};

// Sets up `sea` (with its DirSign, +1 head seas, -1 following) from the run. Throws RunError for a
// sea the tables cannot hold (sea state outside 0..4, more than 40 components, a Stokes
// series outside 1..9 terms) and for a wave height, steepness or (random sea) prior duration
// that is not a number, naming the field and its value. A sea whose height or steepness is 0,
// and a random sea of fewer than 1 component, is set `Flat` and nothing is divided by them. A
// formula that leaves the real numbers (a negative wavelength, a Stokes dispersion factor below 0
// at an extreme steepness) throws FloatError.
void SetUpSea(const RunParams& run, SeaModel& sea, Messages& messages);

// The name of the sea state stored as `waves` ("Random Sea", "Flat Sea", "Sinusoidal Sea",
// "Gerstner Sea", "Stokes Sea"); "?" for a value that names no sea state.
const char* SeaStateName(std::int16_t waves);

// The harmonics of an n-term Stokes series of wave slope eps = k a (n = 1..9): B[j] for
// j = 1..9 (B[0] unused) and the dispersion factor Q of the phase speed. For n = 1, B[1] = eps,
// the rest 0, and Q = 1.
struct StokesSeries {
  double B[kMaxStokesTerms + 1] = {};  // -
  double Q = 1;                        // -
};
StokesSeries StokesCoefficients(double eps, int n);

// Elevation (ft, up) of the surface at offset xs (ft) behind the boat position xb (ft) at run
// time t (s), with the surface tilt. Throws FloatError rather than return a non-finite
// elevation.
double SeaElevation(const SeaModel& sea, double t, double xb, double xs, const Tilt& tilt,
                    Messages& messages);

// The trochoid's parameter X for horizontal position x0: the root of X - A sin(K X) = x0 by a
// relaxed Newton iteration. Reports "WTROCH NO CONVERGE" and returns its last finite iterate
// when it does not converge.
double WTroch(double x0, double A, double K, Messages& messages);

// Elevation (ft) of the tabulated Stokes profile at phase phi (fraction of a wavelength, in
// [0, 1)), interpolated linearly; extrapolated from the end pairs outside the table's span.
double StokesLookup(const SeaModel& sea, double phi);

// The surface tilt added at offset xs: a line of slope -m through zero at (x1 + x2) / 2, faded
// in from x1. Zero at and before x1, for m = 0 and for x2 = x1.
double SurfaceTilt(double xs, double m, double x1, double x2);

}  // namespace vrd
