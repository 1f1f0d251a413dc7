// The motion model of the delivered runs: heave and pitch follow the sea surface under the hull
// through a damped second-order response, the speed varies a little about the run's speed (or,
// on calm water, rises from displacement speed over the hump to planing), and the position
// integrates the speed. Its steps are the time histories the viewer plays.
#pragma once

#include <functional>

#include "core/messages.h"
#include "files/records.h"
#include "hull/hull.h"
#include "sea/sea.h"

namespace vrd::demo {

// Values[8] of a step whose surface tilt is off (the viewer ignores a slope above 1000 in a
// still frame and above 50 during playback).
inline constexpr float kTiltOffSlope = 2000.0f;

struct MotionSettings {
  double SpeedKnots = 30;        // kt, initial and mean speed
  double TrimDeg = 4;            // deg, running trim (bow up) on calm water
  double TransomImmersion = 1;   // ft, keel at the transom below the water line on calm water
  double NaturalPeriod = 1.0;    // s, of the heave and pitch responses
  double DampingRatio = 0.3;     // -, of the heave and pitch responses
  double SpeedTimeConstant = 4;  // s, time in which the speed returns towards its mean
  double SlopeDrag = 0.5;        // -, share of the weight component along a wave face that
                                 // slows the boat climbing it and speeds it running down it
  bool SurfaceTilt = false;      // store the water line pressed down along the planing bottom

  // Acceleration from displacement speed to planing (used when 0 < StartKnots < SpeedKnots):
  // the run starts at StartKnots and SpeedKnots is its top speed; the calm-water trim and the
  // transom immersion follow the boat's Froude number (CalmTrimDeg, CalmImmersion), and
  // TrimDeg and TransomImmersion are their values once the boat planes.
  double StartKnots = 0;       // kt, speed at the start
  double RestTrimDeg = 0.5;    // deg, trim at rest
  double HumpTrimDeg = 7;      // deg, trim at the hump, the highest of the run
  double RestImmersion = 1.5;  // ft, keel at the transom below the water line at rest
};

// Does the run accelerate from StartKnots to its top speed SpeedKnots?
bool Accelerates(const MotionSettings& settings);

// Length Froude number of the resistance hump of a planing hull, F = V / sqrt(g L).
inline constexpr double kHumpFroude = 0.6;

// Calm-water trim (deg) and transom immersion (ft) of an accelerating run at Froude number F;
// see motion.cpp for the curves and their reasoning.
double CalmTrimDeg(const MotionSettings& settings, double froude);
double CalmImmersion(const MotionSettings& settings, double froude);

// What the model needs of the opened run: the prepared hull, its drawn stations and the sea.
struct MotionInputs {
  const BoatRecord* Boat = nullptr;        // prepared
  const HullModel* Hull = nullptr;         // CGDepth
  const StationTable* Stations = nullptr;  // entry i at i Length / 40
  const SeaModel* Sea = nullptr;
};

// The state at the start of a run, stored in the run file's initial conditions.
struct InitialState {
  double Z = 0;      // ft, CG height above mean sea level
  double Theta = 0;  // rad, pitch, bow up
  double V = 0;      // ft/s
};

using StepSink = std::function<void(int jt, double t, const float* values)>;

// Computes steps 0..lastStep at times jt * dt and hands each to `sink` with Values 0..11:
// [0] CG height (ft), [2] upward CG acceleration (ft/s^2), [3] pitch (rad), [6] position along
// the course (ft), [7] speed (ft/s), [8..10] the surface tilt (slope, start, end; slope 2000
// when off); the others 0. Returns the state of step 0. Messages of the sea elevation go to
// `messages`.
InitialState SimulateMotion(const MotionInputs& in, const MotionSettings& settings, double dt,
                            int lastStep, const StepSink& sink, Messages& messages);

}  // namespace vrd::demo
