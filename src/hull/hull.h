// The hull: preparation of the derived coefficients of a boat (parametric or spline), the
// run-level constants, and the cross-section at any position along the hull.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/messages.h"
#include "files/records.h"
#include "hull/spline.h"

namespace vrd {

// The hull's cross-section at one longitudinal position x (ft aft of the bow point). Depths
// are measured down from the reference line, heights up from it.
struct HullSection {
  double ChineHalfBreadth = 0;   // ft
  double Chine2HalfBreadth = 0;  // ft
  double KeelZ = 0;              // ft, depth
  double ChineZ = 0;             // ft, depth
  double Chine2Z = 0;            // ft, depth
  double KeelSlope = 0;          // -, d KeelZ / dx
  double ChineSlope = 0;         // -
  double Chine2Slope = 0;        // -
  double DeckHalfBreadth = 0;    // ft
  double SheerZ = 0;             // ft, height
  double BottomC1 = 0;           // -, bottom-curve coefficients
  double BottomC2 = 0;           // -
  double BottomC3 = 0;           // -
};

// The drawn stations: entry i at i * Length / kDrawnStations (entry 0 at 0.0001 ft).
inline constexpr int kDrawnStations = 40;
using StationTable = std::array<HullSection, kDrawnStations + 1>;

// The form of a hull, from the HullType stored in its boat file. The parametric forms combine
// a keel and chine profile with a plan form or a deadrise angle; the prismatic hull has one
// section everywhere; a spline hull is drawn from its offset table.
enum class HullForm {
  ProfileAPlan = 1,      // chine profile A, plan-form breadth
  ProfileBPlan = 2,      // chine profile B, plan-form breadth
  Prismatic = 3,         // the same section everywhere
  Deadrise = 4,          // plan-form breadth, chine from the deadrise angle
  ProfileADeadrise = 5,  // chine profile A, breadth from the deadrise angle
  ProfileBDeadrise = 6,  // chine profile B, breadth from the deadrise angle
  Spline = 7,            // offset table (HullType 7 and above)
};

// The form of `boat`. Throws RunError for a HullType below 1, which names no hull.
HullForm HullFormOf(const BoatRecord& boat);

// The forms whose bottom rises from the keel at a deadrise angle (types 4 to 6).
bool HasDeadrise(HullForm form);

// Run-level values derived from the boat and the run.
struct HullModel {
  double StationSpacing = 0;  // ft, Length / StationCount
  double CGDepth = 0;         // ft, depth of the CG below the reference line
};

// Where the spline and slope-table readers find their file, and the boat file name that the
// "No Spline File for=" message names.
struct SplineSource {
  std::filesystem::path Folder;  // the boat file's folder
  std::string SplineName;        // SplineFile without trailing blanks (reduced to its bare name)
  std::string BoatFile;          // BoatFile field of the run, for the message
};

// Message of a negative base given to AXB.
inline constexpr const char* kAxbError = "AXB ERR";
// Message of a forebody plan-form exponent AA below 1; the preparation stops there.
inline constexpr const char* kAAError = "PB.AA exponent cannot be less than unity";

// a^b = exp(b ln a); 0 for a <= 1e-300, with "AXB ERR" for a negative base. Throws FloatError
// for a base or exponent that is not finite and when the power overflows or is not a number.
double AXB(double a, double b, Messages& messages);

// Computes the derived fields of `boat` (or, for a spline hull, reads its offset table into
// `tables` and sets the boat fields from it; for a parametric hull with SlopeTables, reads the
// slope table). Throws FloatError for a zero divisor or a derived field beyond float range,
// InOutError for a malformed offset table, RunError for a HullType below 1.
void PrepareHull(BoatRecord& boat, SplineTables& tables, const SplineSource& source,
                 Messages& messages);

// StationSpacing = Length / StationCount and CGDepth = KeelDepth - VCG from the prepared boat
// and the run. A StationCount below 1 gives the drawn spacing Length / 40.
void DeriveRunConstants(const BoatRecord& boat, const RunParams& run, HullModel& hull);

// The section at x (ft, x > 0). Throws FloatError for a zero divisor or a non-finite field,
// RunError for a HullType below 1. For x <= 1e-6 a parametric hull leaves BottomC1..3 as they
// were.
void EvaluateSection(const BoatRecord& boat, const SplineTables& tables, HullSection& section,
                     double x, Messages& messages);

// The keel of a parametric hull at x, with q1 = 1 - x / ForeLength: sets KeelZ and KeelSlope.
void KeelProfile(const BoatRecord& boat, double x, double q1, HullSection& section,
                 Messages& messages);

// Throws FloatError when a field of `section` is an infinity (overflow) or a NaN.
void RequireFinite(const HullSection& section);

// Position of drawn station i (ft): 0.0001 for entry 0 (just aft of the bow point, where the
// formulas are regular), i * Length / 40 for the others, so entry 40 is at the transom.
double StationX(const BoatRecord& boat, int i);

// Fills the 41 drawn stations, entry i at StationX(boat, i).
void FillStationTable(const BoatRecord& boat, const SplineTables& tables, StationTable& table,
                      Messages& messages);

}  // namespace vrd
