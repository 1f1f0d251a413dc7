// The motion model of the delivered runs; see motion.h.
#include "demo/motion.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

#include "core/errors.h"

namespace vrd::demo {

namespace {

constexpr double kFtPerSecondPerKnot = 6072.0 / 3600.0;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// The planing bottom rests on the water over roughly its aft two thirds; the sea is sampled
// there, at kWaterSamples points from kWettedStart boat lengths aft of the bow to the transom.
// Waves much shorter than that stretch average out, as they do under a real hull.
constexpr int kWaterSamples = 9;
constexpr double kWettedStart = 0.35;  // boat lengths

// Integration sub-step: at most 5 ms, so that a 1 s natural period is resolved by 200 steps and
// the fourth-order Runge-Kutta error stays far below float precision of the stored values.
constexpr double kMaxSubStep = 0.005;  // s

// The steepest water-line tilt stored, as a slope: a bottom at 14 degrees to the water.
constexpr double kMaxTiltSlope = 0.25;

// The propeller's thrust of an accelerating run falls linearly with speed, to this share of its
// value at rest once the boat reaches its top speed (a fixed-pitch propeller loses thrust as its
// advance ratio grows; at top speed it gives about half its bollard pull).
constexpr double kTopThrustShare = 0.5;

// The bump of the trim curve, w e^(1 - w) with w = (F / F_hump)^4: 0 at rest, 1 at the hump,
// dying out as the boat planes (below 1e-6 beyond twice the hump speed).
double HumpShape(double w) {
  return w * std::exp(1 - w);
}

// Heave and pitch the boat tends to at one instant, from the sea under the hull.
struct Targets {
  double Z = 0;           // ft, CG height
  double Theta = 0;       // rad, pitch
  double WaterMid = 0;    // ft, fitted water line at its centre offset
  double WaterSlope = 0;  // -, d eta / d offset (positive: the water is higher aft)
  double MidOffset = 0;   // ft, centre of the fitted stretch
};

struct State {
  double z = 0;      // ft, CG height
  double w = 0;      // ft/s, its rate
  double theta = 0;  // rad, pitch
  double q = 0;      // rad/s, pitch rate
  double v = 0;      // ft/s, speed
  double x = 0;      // ft, position along the course
};

State Add(const State& s, const State& d, double h) {
  return State{s.z + h * d.z, s.w + h * d.w, s.theta + h * d.theta,
               s.q + h * d.q, s.v + h * d.v, s.x + h * d.x};
}

class Model {
 public:
  Model(const MotionInputs& in, const MotionSettings& settings, Messages& messages)
      : in_(in), set_(settings), messages_(messages) {
    const BoatRecord& b = *in.Boat;
    length_ = b.Length;
    lcg_ = b.LCG;
    cgDepth_ = in.Hull->CGDepth;
    transomKeel_ = (*in.Stations)[kDrawnStations].KeelZ;
    omega_ = 2 * std::numbers::pi / set_.NaturalPeriod;
    tau0_ = set_.TrimDeg * kDegToRad;
    v0_ = set_.SpeedKnots * kFtPerSecondPerKnot;
    accelerates_ = Accelerates(set_);
    froudeSpeed_ = std::sqrt(kGravity * length_);
    if (accelerates_) {
      // At top speed the thrust equals the resistance, tan(tau_p) + C_f F_p^2 with the
      // friction taking as large a share as the pressure drag: C_f F_p^2 = tan(tau_p).
      // FloatError for a boat of no length, which has no Froude number.
      const double Fp = Divide(v0_, froudeSpeed_);
      frictionCoefficient_ = std::tan(tau0_) / (Fp * Fp);
      restThrust_ = 2 * std::tan(tau0_) / kTopThrustShare;
    }
  }

  // Calm-water trim (rad) and transom immersion (ft) at speed v (ft/s): constant unless the
  // run accelerates.
  double CalmTrim(double v) const {
    return accelerates_ ? CalmTrimDeg(set_, Divide(v, froudeSpeed_)) * kDegToRad : tau0_;
  }
  double Immersion(double v) const {
    return accelerates_ ? CalmImmersion(set_, Divide(v, froudeSpeed_)) : set_.TransomImmersion;
  }

  // Longitudinal force per weight of an accelerating run at speed v:
  //   T/W = T_0 (1 - (1 - s) v / V_p),  R/W = tan(tau(F)) + C_f F^2.
  // The pressure drag of a planing bottom is its weight times the tangent of its trim (the
  // lift is normal to the bottom), so the trim curve's peak makes the resistance hump; the
  // friction grows with the square of the speed. At rest the propeller gives
  // T_0 = 2 tan(tau_p) / s, about 0.31 of the weight for tau_p = 4.5 deg: a runabout gets over
  // its hump in a few seconds and is close to top speed after some twenty.
  double NetThrustPerWeight(double v) const {
    const double F = Divide(v, froudeSpeed_);
    const double thrust = restThrust_ * (1 - (1 - kTopThrustShare) * v / v0_);
    const double resistance = std::tan(CalmTrim(v)) + frictionCoefficient_ * F * F;
    return thrust - resistance;
  }

  // The least-squares line through the sea elevations under the wetted bottom,
  //   eta(xi) = WaterMid + WaterSlope (xi - MidOffset),
  // over the horizontal offsets xi = X cos(theta) of the sampled hull positions X. The boat
  // trims to the line, theta = tau0 - atan(WaterSlope) with tau0 its calm-water trim at speed
  // v, and sinks until the keel at the transom lies the transom immersion below it. The transom
  // keel (X = L, depth KeelZ_L) is at height
  //   z + (LCG - L) sin(theta) + (CGDepth - KeelZ_L) cos(theta),
  // which gives the CG height z of the target.
  Targets At(double t, double xb, double theta, double v) const {
    const double C = std::cos(theta);
    std::array<double, kWaterSamples> xi{}, eta{};
    double xiMean = 0, etaMean = 0;
    for (int j = 0; j < kWaterSamples; ++j) {
      const double X = length_ * (kWettedStart + (1 - kWettedStart) * j / (kWaterSamples - 1));
      xi[j] = X * C;
      eta[j] = SeaElevation(*in_.Sea, t, xb, xi[j], vrd::Tilt{}, messages_);
      xiMean += xi[j] / kWaterSamples;
      etaMean += eta[j] / kWaterSamples;
    }
    double sxx = 0, sxy = 0;
    for (int j = 0; j < kWaterSamples; ++j) {
      sxx += (xi[j] - xiMean) * (xi[j] - xiMean);
      sxy += (xi[j] - xiMean) * (eta[j] - etaMean);
    }
    Targets tg;
    tg.WaterMid = etaMean;
    tg.MidOffset = xiMean;
    tg.WaterSlope = Divide(sxy, sxx);  // sxx > 0: the samples are spread over 0.65 L
    tg.Theta = CalmTrim(v) - std::atan(tg.WaterSlope);
    const double transomWater = etaMean + tg.WaterSlope * (length_ * C - xiMean);
    const double transomKeel = transomWater - Immersion(v);
    tg.Z = transomKeel - (lcg_ - length_) * std::sin(tg.Theta) -
           (cgDepth_ - transomKeel_) * std::cos(tg.Theta);
    return tg;
  }

  // The state's rates with the targets z_t, theta_t:
  //   z'' = max(omega^2 (z_t - z) - 2 zeta omega z', -g)
  //   theta'' = omega^2 (theta_t - theta) - 2 zeta omega theta'
  //   v' = (V0 - v) / T_v - k g sin(theta - tau0)   (g (T - R) / W when accelerating)
  //   x' = v
  // The water can only push the hull: where the response would pull the boat down faster than
  // it falls freely (behind a crest, or clear of the water), it falls freely. The speed term:
  // pitched bow up beyond the calm-water trim, the boat is climbing a wave face and a share k
  // of its weight component along the course slows it; it recovers towards V0 with the time
  // constant T_v.
  State Rates(const State& s, double zt, double thetat) const {
    const double zeta = set_.DampingRatio;
    State d;
    d.z = s.w;
    d.w = std::max(omega_ * omega_ * (zt - s.z) - 2 * zeta * omega_ * s.w, -kGravity);
    d.theta = s.q;
    d.q = omega_ * omega_ * (thetat - s.theta) - 2 * zeta * omega_ * s.q;
    d.v = accelerates_ ? kGravity * NetThrustPerWeight(s.v)
                       : (v0_ - s.v) / set_.SpeedTimeConstant -
                             set_.SlopeDrag * kGravity * std::sin(s.theta - tau0_);
    d.x = s.v;
    return d;
  }

  // Advances `s` by dt with the targets moving linearly from a to b (fourth-order Runge-Kutta
  // in sub-steps of at most kMaxSubStep).
  State Advance(State s, double dt, const Targets& a, const Targets& b) const {
    const int n = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-9)));
    const double h = dt / n;
    const auto target = [&](double f, double& zt, double& tt) {
      zt = a.Z + f * (b.Z - a.Z);
      tt = a.Theta + f * (b.Theta - a.Theta);
    };
    for (int i = 0; i < n; ++i) {
      double z0, t0, zm, tm, z1, t1;
      target(static_cast<double>(i) / n, z0, t0);
      target((i + 0.5) / n, zm, tm);
      target(static_cast<double>(i + 1) / n, z1, t1);
      const State k1 = Rates(s, z0, t0);
      const State k2 = Rates(Add(s, k1, h / 2), zm, tm);
      const State k3 = Rates(Add(s, k2, h / 2), zm, tm);
      const State k4 = Rates(Add(s, k3, h), z1, t1);
      s.z += h / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z);
      s.w += h / 6 * (k1.w + 2 * k2.w + 2 * k3.w + k4.w);
      s.theta += h / 6 * (k1.theta + 2 * k2.theta + 2 * k3.theta + k4.theta);
      s.q += h / 6 * (k1.q + 2 * k2.q + 2 * k3.q + k4.q);
      s.v += h / 6 * (k1.v + 2 * k2.v + 2 * k3.v + k4.v);
      s.x += h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x);
    }
    return s;
  }

  // Upward acceleration of the CG: the heave equation's z''.
  double Acceleration(const State& s, const Targets& tg) const {
    return Rates(s, tg.Z, tg.Theta).w;
  }

  // The surface tilt of a step: the water pressed down along the planing bottom. It starts at
  // the spray root, the foremost drawn station whose keel lies below the fitted water line, and
  // ends at the transom; its slope is the bottom's angle to the water line, tan(theta) plus the
  // water's own slope, so that aft of the midpoint the drawn water follows the keel. Off when
  // no station is wetted or the bottom does not trim down to the water.
  void Tilt(const State& s, const Targets& tg, float* values) const {
    values[8] = kTiltOffSlope;
    const double C = std::cos(s.theta), S = std::sin(s.theta);
    const double m = std::tan(s.theta) + tg.WaterSlope;
    if (!(m > 0)) {
      return;
    }
    // Bow point height, as the frame places the hull: A = z + LCG S + CGDepth C.
    const double A = s.z + lcg_ * S + cgDepth_ * C;
    for (int i = 0; i <= kDrawnStations; ++i) {
      const double X = StationX(*in_.Boat, i);
      const double keel = A - X * S - (*in_.Stations)[static_cast<std::size_t>(i)].KeelZ * C;
      const double water = tg.WaterMid + tg.WaterSlope * (X * C - tg.MidOffset);
      if (keel < water) {
        const double x1 = X * C, x2 = length_ * C;
        if (x2 - x1 > 0.05 * length_) {  // a stretch long enough to draw a slope over
          values[8] = static_cast<float>(std::min(m, kMaxTiltSlope));
          values[9] = static_cast<float>(x1);
          values[10] = static_cast<float>(x2);
        }
        return;
      }
    }
  }

  // Speed at the start, ft/s.
  double StartSpeed() const { return accelerates_ ? set_.StartKnots * kFtPerSecondPerKnot : v0_; }
  double CalmTrimAt(double v) const { return CalmTrim(v); }

 private:
  const MotionInputs& in_;
  const MotionSettings& set_;
  Messages& messages_;
  double length_ = 0;       // ft
  double lcg_ = 0;          // ft
  double cgDepth_ = 0;      // ft
  double transomKeel_ = 0;  // ft, KeelZ at the transom
  double omega_ = 0;        // rad/s, natural frequency
  double tau0_ = 0;         // rad, calm-water trim
  double v0_ = 0;           // ft/s
  bool accelerates_ = false;
  double froudeSpeed_ = 1;          // ft/s, sqrt(g L): F = v / froudeSpeed_
  double frictionCoefficient_ = 0;  // -, C_f of R/W = tan(tau) + C_f F^2
  double restThrust_ = 0;           // -, T_0: thrust per weight at rest
};

}  // namespace

bool Accelerates(const MotionSettings& settings) {
  return settings.StartKnots > 0 && settings.StartKnots < settings.SpeedKnots;
}

// The running trim of a planing hull on calm water against the length Froude number
// F = V / sqrt(g L), with w = (F / F_h)^4 and F_h the hump:
//   tau(F) = tau_r + (tau_p - tau_r) (1 - e^-w) + A w e^(1 - w),
//   A = tau_h - tau_r - (tau_p - tau_r) (1 - 1/e),
// so that tau = tau_r at rest, tau = tau_h at the hump, and tau -> tau_p as the boat planes
// (e^-w is below 1e-7 beyond F = 2 F_h). This is the shape of the trim curves that towing
// tanks measure for planing hulls: at displacement speeds the hull hardly trims; towards the
// hump the stern sinks into the trough of the boat's own wave and the bow rises steeply; the
// trim peaks close to the resistance hump, at a length Froude number of about 0.6 (a volumetric
// Froude number of about 1.5 for a runabout's slenderness); beyond it dynamic lift carries the
// bottom more and more, the hull climbs out of its wave and the trim falls back towards the few
// degrees at which a planing bottom carries its weight with the least drag. The fourth power
// keeps the bump as narrow as the measured ones: the trim is still within a degree of its
// resting value at half the hump speed.
double CalmTrimDeg(const MotionSettings& m, double froude) {
  const double r = froude / kHumpFroude;
  const double w = r * r * r * r;
  const double A =
      m.HumpTrimDeg - m.RestTrimDeg - (m.TrimDeg - m.RestTrimDeg) * (1 - std::exp(-1.0));
  return m.RestTrimDeg + (m.TrimDeg - m.RestTrimDeg) * (1 - std::exp(-w)) + A * HumpShape(w);
}

// The keel at the transom below the calm water line against F:
//   I(F) = I_p + (I_r - I_p) e^-(F / 1.5 F_h)^4.
// The stern stays near its resting draft up to the hump (I(F_h) is 82 % of the way from I_p
// to I_r: the hull still sits in its own wave) and rises out of the water as dynamic lift takes
// over, towards the planing immersion I_p. With the trim falling at the same time, the centre
// of gravity rises over the whole acceleration.
double CalmImmersion(const MotionSettings& m, double froude) {
  const double r = froude / (1.5 * kHumpFroude);
  return m.TransomImmersion + (m.RestImmersion - m.TransomImmersion) * std::exp(-r * r * r * r);
}

InitialState SimulateMotion(const MotionInputs& in, const MotionSettings& settings, double dt,
                            int lastStep, const StepSink& sink, Messages& messages) {
  assert(in.Boat && in.Hull && in.Stations && in.Sea && "the whole run is needed");
  assert(dt > 0 && lastStep >= 0);
  const Model model(in, settings, messages);

  // Start at rest on the water under the hull: the target of t = 0, found by fixing the pitch
  // with which the sea is sampled (two passes are enough; the fit hardly depends on it).
  State s;
  s.v = model.StartSpeed();
  s.theta = model.CalmTrimAt(s.v);
  Targets tg = model.At(0.0, 0.0, s.theta, s.v);
  for (int pass = 0; pass < 2; ++pass) {
    s.theta = tg.Theta;
    tg = model.At(0.0, 0.0, s.theta, s.v);
  }
  s.theta = tg.Theta;
  s.z = tg.Z;
  const InitialState initial{s.z, s.theta, s.v};

  std::array<float, 12> values{};
  for (int jt = 0;; ++jt) {
    const double t = jt * dt;
    values.fill(0.0f);
    values[0] = ToSingle(s.z);
    values[2] = ToSingle(model.Acceleration(s, tg));
    values[3] = ToSingle(s.theta);
    values[6] = ToSingle(s.x);
    values[7] = ToSingle(s.v);
    values[8] = kTiltOffSlope;
    if (settings.SurfaceTilt) {
      model.Tilt(s, tg, values.data());
    }
    sink(jt, t, values.data());
    if (jt == lastStep) {
      break;
    }
    // The sea under the hull at the next step, sampled where the boat will be: the position,
    // pitch and speed carried on at their present rates (their second-order error, below a
    // thousandth of a foot, does not show in a fit over two thirds of the hull).
    const double tNext = (jt + 1) * dt;
    const double vNext = s.v + dt * model.Rates(s, tg.Z, tg.Theta).v;
    const Targets next = model.At(tNext, s.x + s.v * dt, s.theta + s.q * dt, vNext);
    s = model.Advance(s, dt, tg, next);
    tg = next;
  }
  return initial;
}

}  // namespace vrd::demo
