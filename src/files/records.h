// The records that lie in the data files exactly as they lie in memory: the run file's
// RunParams, the boat file's BoatRecord and the time history's header and step record. Packed,
// little-endian, every field's offset checked at compile time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrd {

static_assert(std::endian::native == std::endian::little,
              "the data files are little-endian and are read straight into these records");
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");

#pragma pack(push, 1)

struct ThrustPoint {
  float Value = 0;  // ft/s, lbf or RPM by DofMode
  float Time = 0;   // s
};

struct LevelerStep {
  float BLangle = 0;  // deg, from this step's threshold up to the next
  float BLspd = 0;    // kt, speed threshold
};

// A run file (.VRD): the parameters of one simulation run. 328 bytes.
struct RunParams {
  std::uint8_t Version = 0;        // layout marker: >= 88 current layout; 255 after an old one
  std::uint8_t DofMode = 0;        // 0..3 degree-of-freedom mode; 1 after an old layout
  std::uint8_t BoatFile[86] = {};  // short string: length byte then up to 85 characters
  float WindV = 0;                 // kt
  float WHHS = 0;                  // ft, wave height (random sea: significant height)
  float WSteep = 0;                // -, height over length
  std::uint8_t Reserved100[4] = {};
  std::uint8_t Head = 0;    // flag: 1 head seas, 0 following seas
  std::uint8_t TankT = 0;   // flag: tank test
  std::int16_t Waves = 0;   // sea state 0 random, 1 flat, 2 sinusoid, 3 Gerstner, 4 Stokes
  std::int16_t Stokes = 0;  // terms of the Stokes series
  float Tmax = 0;           // s, run duration
  std::uint8_t Reserved114[4] = {};
  std::int16_t RWvN = 0;      // components of the random sea
  std::int16_t DetailSp = 0;  // snapshot plots
  float DetailStrt = 0;       // s
  float DetailStop = 0;       // s
  std::uint8_t Reserved130[8] = {};
  float HyAeroCD = 0;  // -, aerodynamic drag coefficient
  float HyAeroCL = 0;  // -, aerodynamic lift coefficient
  float HyDens = 0;    // slug/ft^3
  std::uint8_t Reserved150[4] = {};
  float CBAR = 0;     // -, synthetic damping ratio
  float DTdeg06 = 0;  // deg, added trim at Froude number 0.6
  float HyNu = 0;     // ft^2/s
  std::uint8_t Reserved166[4] = {};
  float RWvTdelay = 0;  // s, prior duration of the random sea
  float ICZG = 0;       // ft, initial CG height above mean sea level
  float ICZG1 = 0;      // ft/s
  float ICT = 0;        // deg, initial trim
  float ICT1 = 0;       // deg/s
  float ICV = 0;        // kt, initial speed
  std::uint8_t Reserved194[40] = {};
  std::int32_t ThrustCount = 0;  // points in ThrustTable minus one
  ThrustPoint ThrustTable[7] = {};
  LevelerStep BoatLevelers[4] = {};
  std::int16_t StationCount = 0;  // hull stations, 1..40
};

// A boat file (.BOT): one hull and its mass properties; the derived fields are recomputed when
// the hull is prepared. 402 bytes.
struct BoatRecord {
  std::int16_t HullType = 0;  // 1,2,4,5,6 parametric, 3 prismatic, >= 7 spline hull
  float Beam = 0;             // ft, chine beam at the maximum-beam station
  float KeelDepth = 0;        // ft, keel below the reference line aft of ForeLength
  float ChineDepth = 0;       // ft, chine below the reference line aft of ChineRunLength
  float KeelExp = 0;          // -, keel profile exponent
  float ChineExp = 0;         // -, chine profile exponent (types 2, 6)
  float AA = 0;               // -, first forebody plan-form exponent (>= 1)
  float PlanExp = 0;          // -, second forebody plan-form exponent
  float Weight = 0;           // lb
  float Gyradius = 0;         // ft
  float LCG = 0;              // ft aft of the bow point
  float VCG = 0;              // ft above the keel
  float Length = 0;           // ft, AftLength + ForeLength (derived)
  float AftLength = 0;        // ft, maximum-beam station to transom
  float ForeLength = 0;       // ft, bow point to maximum-beam station
  std::int16_t Unused58 = 0;
  std::int16_t LevelerCount = 0;  // 0: no boat levelers
  std::uint8_t Unused62[12] = {};
  std::uint8_t Unused74[4] = {};
  LevelerStep Levelers[4] = {};
  std::uint8_t SplineFlagA = 0;  // flag: spline variant selector
  std::uint8_t SplineFlagB = 0;  // flag: second variant selector
  std::uint8_t Unused112[2] = {};
  float ThrustAngle = 0;  // deg
  float ThrustDepth = 0;  // ft below the keel
  float ThrustX = 0;      // ft aft of the bow point
  std::uint8_t Unused126[6] = {};
  float TransomBeam = 0;        // ft, chine beam at the transom
  float ChineC1 = 0;            // afterbody chine cubic (derived), 1/1
  float ChineC2 = 0;            // 1/ft
  float ChineC3 = 0;            // 1/ft^2
  float ChineRunLength = 0;     // ft, chine reaches ChineDepth here
  float ChineExpA = 0;          // -, chine profile exponent (types 1, 5)
  float ChineExpB = 0;          // -
  float DeckOverhang = 0;       // ft, deck starts this far ahead of the bow point
  float DeckForeLength = 0;     // ft, ForeLength + DeckOverhang (derived)
  float DeckExpA = 0;           // -
  float DeckExpB = 0;           // -
  float DeckBeam = 0;           // ft, Beam + 2 DeckFlare (derived)
  float DeckC1 = 0;             // afterbody deck cubic (derived)
  float DeckC2 = 0;             // 1/ft
  float DeckC3 = 0;             // 1/ft^2
  float SheerLowS = 0;          // ft, SheerLowX + DeckOverhang (derived)
  float SheerLow = 0;           // ft, sheer height at its low point
  float SheerBow = 0;           // ft, sheer height at the forward end of the deck
  float SheerTransom = 0;       // ft, sheer height at the transom
  float SheerExpFwd = 0;        // -
  float SheerExpAft = 0;        // -
  float SheerLowX = 0;          // ft aft of the bow point
  float ChineTransomAngle = 0;  // deg, plan-view chine angle at the transom
  float DeckTransomAngle = 0;   // deg
  float DeckFlare = 0;          // ft, deck beyond the chine at the maximum-beam station
  float DeckFlareTransom = 0;   // ft, deck beyond the chine at the transom
  char SplineFile[48] = {};     // blank-padded name of the spline or slope-table file
  float StaticZG = 0;           // ft
  float StaticTrim = 0;         // deg
  float DeadriseAft = 0;        // deg, from DeadriseRunLength aft
  float DeadriseBow = 0;        // deg, at the bow point
  float DeadriseAftRad = 0;     // rad (derived)
  float DeadriseBowRad = 0;     // rad (derived)
  float DeadriseRunLength = 0;  // ft
  float DeadriseBlend = 0;      // -
  float DeadriseBlendC = 0;     // -, 1 - DeadriseBlend (derived)
  float DeadriseExpA = 0;       // -
  float DeadriseExpB = 0;       // -
  float DeadriseDA = 0;         // - (derived)
  float DeadriseDB = 0;         // - (derived)
  float DeadriseRate = 0;       // rad/ft (derived)
  float DeadriseSpan = 0;       // rad (derived)
  float KeelBend = 0;           // -, 0 for a keel without bend
  float KeelBendExp = 0;        // -
  float KeelBendRef = 0;        // - (derived)
  float KeelSlopeScale = 0;     // -, KeelDepth / ForeLength (derived)
  float KeelBendDP = 0;         // - (derived)
  float KeelBendExpM1 = 0;      // - (derived)
  float KeelExpM1 = 0;          // - (derived)
  std::uint8_t Unused372[4] = {};
  float PlanBowC = 0;        // - (derived)
  float PlanScale = 0;       // - (derived)
  float BowOffsetRatio = 0;  // -
  float PlanOffset = 0;      // ft (derived)
  float PlanAmp = 0;         // ft (derived)
  float PlanSlopeScale = 0;  // -, taken from the file
  std::uint8_t Unused400 = 0;
  std::uint8_t SlopeTables = 0;  // flag: section bottoms from the slope tables
};

// Record 0 of a time-history file (.PTS). 64 bytes.
struct HistoryHeader {
  std::int16_t FormatMark = 0;       // 32000 for the accepted format
  std::int16_t LastValue = 0;        // index of the last value stored per step
  double StartTime = 0;              // s
  double EndTime = 0;                // s
  std::uint8_t HeaderText[32] = {};  // short string, not used
  std::int32_t LastStep = -1;        // index of the last step
  std::uint8_t Reserved56[8] = {};
};

// The first 64-byte record of a step; further records hold 16 singles each.
struct HistorySampleRecord {
  std::int32_t JT = 0;    // the step's own index
  double T = 0;           // s
  float Values[12] = {};  // Values 0..11
  std::uint8_t Unused60[4] = {};
};

#pragma pack(pop)

inline constexpr std::size_t kRunParamsSize = 328;
inline constexpr std::size_t kBoatRecordSize = 402;
inline constexpr std::size_t kHistoryRecordSize = 64;
inline constexpr int kValuesPerStep = 110;  // every step buffer holds Values 0..109

static_assert(sizeof(RunParams) == kRunParamsSize);
static_assert(offsetof(RunParams, BoatFile) == 2 && offsetof(RunParams, WindV) == 88);
static_assert(offsetof(RunParams, WHHS) == 92 && offsetof(RunParams, WSteep) == 96);
static_assert(offsetof(RunParams, Head) == 104 && offsetof(RunParams, TankT) == 105);
static_assert(offsetof(RunParams, Waves) == 106 && offsetof(RunParams, Stokes) == 108);
static_assert(offsetof(RunParams, Tmax) == 110 && offsetof(RunParams, RWvN) == 118);
static_assert(offsetof(RunParams, DetailSp) == 120 && offsetof(RunParams, DetailStrt) == 122);
static_assert(offsetof(RunParams, DetailStop) == 126 && offsetof(RunParams, HyAeroCD) == 138);
static_assert(offsetof(RunParams, HyAeroCL) == 142 && offsetof(RunParams, HyDens) == 146);
static_assert(offsetof(RunParams, CBAR) == 154 && offsetof(RunParams, DTdeg06) == 158);
static_assert(offsetof(RunParams, HyNu) == 162 && offsetof(RunParams, RWvTdelay) == 170);
static_assert(offsetof(RunParams, ICZG) == 174 && offsetof(RunParams, ICZG1) == 178);
static_assert(offsetof(RunParams, ICT) == 182 && offsetof(RunParams, ICT1) == 186);
static_assert(offsetof(RunParams, ICV) == 190 && offsetof(RunParams, ThrustCount) == 234);
static_assert(offsetof(RunParams, ThrustTable) == 238 && offsetof(RunParams, BoatLevelers) == 294);
static_assert(offsetof(RunParams, StationCount) == 326);

static_assert(sizeof(BoatRecord) == kBoatRecordSize);
static_assert(offsetof(BoatRecord, Beam) == 2 && offsetof(BoatRecord, KeelDepth) == 6);
static_assert(offsetof(BoatRecord, ChineDepth) == 10 && offsetof(BoatRecord, KeelExp) == 14);
static_assert(offsetof(BoatRecord, ChineExp) == 18 && offsetof(BoatRecord, AA) == 22);
static_assert(offsetof(BoatRecord, PlanExp) == 26 && offsetof(BoatRecord, Weight) == 30);
static_assert(offsetof(BoatRecord, Gyradius) == 34 && offsetof(BoatRecord, LCG) == 38);
static_assert(offsetof(BoatRecord, VCG) == 42 && offsetof(BoatRecord, Length) == 46);
static_assert(offsetof(BoatRecord, AftLength) == 50 && offsetof(BoatRecord, ForeLength) == 54);
static_assert(offsetof(BoatRecord, LevelerCount) == 60 && offsetof(BoatRecord, Levelers) == 78);
static_assert(offsetof(BoatRecord, SplineFlagA) == 110 && offsetof(BoatRecord, SplineFlagB) == 111);
static_assert(offsetof(BoatRecord, ThrustAngle) == 114 && offsetof(BoatRecord, ThrustDepth) == 118);
static_assert(offsetof(BoatRecord, ThrustX) == 122 && offsetof(BoatRecord, TransomBeam) == 132);
static_assert(offsetof(BoatRecord, ChineC1) == 136 && offsetof(BoatRecord, ChineC2) == 140);
static_assert(offsetof(BoatRecord, ChineC3) == 144 && offsetof(BoatRecord, ChineRunLength) == 148);
static_assert(offsetof(BoatRecord, ChineExpA) == 152 && offsetof(BoatRecord, ChineExpB) == 156);
static_assert(offsetof(BoatRecord, DeckOverhang) == 160);
static_assert(offsetof(BoatRecord, DeckForeLength) == 164 && offsetof(BoatRecord, DeckExpA) == 168);
static_assert(offsetof(BoatRecord, DeckExpB) == 172 && offsetof(BoatRecord, DeckBeam) == 176);
static_assert(offsetof(BoatRecord, DeckC1) == 180 && offsetof(BoatRecord, DeckC2) == 184);
static_assert(offsetof(BoatRecord, DeckC3) == 188 && offsetof(BoatRecord, SheerLowS) == 192);
static_assert(offsetof(BoatRecord, SheerLow) == 196 && offsetof(BoatRecord, SheerBow) == 200);
static_assert(offsetof(BoatRecord, SheerTransom) == 204 &&
              offsetof(BoatRecord, SheerExpFwd) == 208);
static_assert(offsetof(BoatRecord, SheerExpAft) == 212 && offsetof(BoatRecord, SheerLowX) == 216);
static_assert(offsetof(BoatRecord, ChineTransomAngle) == 220);
static_assert(offsetof(BoatRecord, DeckTransomAngle) == 224 &&
              offsetof(BoatRecord, DeckFlare) == 228);
static_assert(offsetof(BoatRecord, DeckFlareTransom) == 232 &&
              offsetof(BoatRecord, SplineFile) == 236);
static_assert(offsetof(BoatRecord, StaticZG) == 284 && offsetof(BoatRecord, StaticTrim) == 288);
static_assert(offsetof(BoatRecord, DeadriseAft) == 292 && offsetof(BoatRecord, DeadriseBow) == 296);
static_assert(offsetof(BoatRecord, DeadriseAftRad) == 300);
static_assert(offsetof(BoatRecord, DeadriseBowRad) == 304);
static_assert(offsetof(BoatRecord, DeadriseRunLength) == 308);
static_assert(offsetof(BoatRecord, DeadriseBlend) == 312);
static_assert(offsetof(BoatRecord, DeadriseBlendC) == 316);
static_assert(offsetof(BoatRecord, DeadriseExpA) == 320 &&
              offsetof(BoatRecord, DeadriseExpB) == 324);
static_assert(offsetof(BoatRecord, DeadriseDA) == 328 && offsetof(BoatRecord, DeadriseDB) == 332);
static_assert(offsetof(BoatRecord, DeadriseRate) == 336 &&
              offsetof(BoatRecord, DeadriseSpan) == 340);
static_assert(offsetof(BoatRecord, KeelBend) == 344 && offsetof(BoatRecord, KeelBendExp) == 348);
static_assert(offsetof(BoatRecord, KeelBendRef) == 352);
static_assert(offsetof(BoatRecord, KeelSlopeScale) == 356 &&
              offsetof(BoatRecord, KeelBendDP) == 360);
static_assert(offsetof(BoatRecord, KeelBendExpM1) == 364 && offsetof(BoatRecord, KeelExpM1) == 368);
static_assert(offsetof(BoatRecord, PlanBowC) == 376 && offsetof(BoatRecord, PlanScale) == 380);
static_assert(offsetof(BoatRecord, BowOffsetRatio) == 384 &&
              offsetof(BoatRecord, PlanOffset) == 388);
static_assert(offsetof(BoatRecord, PlanAmp) == 392 && offsetof(BoatRecord, PlanSlopeScale) == 396);
static_assert(offsetof(BoatRecord, SlopeTables) == 401);

static_assert(sizeof(HistoryHeader) == kHistoryRecordSize);
static_assert(offsetof(HistoryHeader, LastValue) == 2 && offsetof(HistoryHeader, StartTime) == 4);
static_assert(offsetof(HistoryHeader, EndTime) == 12 && offsetof(HistoryHeader, HeaderText) == 20);
static_assert(offsetof(HistoryHeader, LastStep) == 52);
static_assert(sizeof(HistorySampleRecord) == kHistoryRecordSize);
static_assert(offsetof(HistorySampleRecord, T) == 4 && offsetof(HistorySampleRecord, Values) == 12);

// The text of a short string (length byte, then characters), its length clamped to capacity.
std::string ShortString(const std::uint8_t* field, std::size_t capacity);

}  // namespace vrd
