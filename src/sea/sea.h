// The sea: set-up of the wave model of a run and the elevation of the surface at a place and
// time, for the flat, sinusoidal, trochoidal (Gerstner), Stokes and random seas.
#pragma once

#include <cstdint>

#include "files/messages.h"
#include "files/records.h"

namespace vrd {

inline constexpr double kGravity = 32.18;  // ft/s^2
inline constexpr int kMaxComponents = 40;
inline constexpr int kStokesPoints = 241;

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
  bool Flat = false;  // height or steepness 0, or no random components: drawn flat
};

// Sets up `sea` and `dirSign` (+1 head seas, -1 following) from the run. Throws RunError for a
// sea the tables cannot hold (sea state outside 0..4, more than 40 components, a Stokes
// series outside 1..9 terms), naming the field and its value.
void SetUpSea(const RunParams& run, SeaModel& sea, float& dirSign, Messages& messages);

// Elevation (ft, up) of the surface at course position xb - xs at run time t, with the surface
// tilt (slope m from offset x1 to x2; x1 = 1e7 or m = 0 turns it off).
double SeaElevation(const SeaModel& sea, float dirSign, const RunParams& run, double xb, double xs,
                    double t, double m, double x1, double x2, Messages& messages);

}  // namespace vrd
