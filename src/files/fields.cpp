// Field tables of the file records; see fields.h.
#include "files/fields.h"

#include <cstring>

#include "core/numbers.h"
#include "files/names.h"

namespace vrd {

namespace {

// Describes the members of three file records in tables and reads any of them through its table
// row. A row gives the record, type, member and unit; the macro takes the name, offset and width
// from the struct itself, so these follow a change of layout. FieldNumber and FieldText then need
// just the record's address and a row, and choose the load by the row's type. The record pointer
// is untyped, so it must point to the struct whose table the row came from.
#define F(rec, type, name, unit)                                         \
  FieldInfo {                                                            \
    FieldInfo::type, #name, offsetof(rec, name), sizeof(rec::name), unit \
  }

// The type in a row is written by hand and must match the member: numbers are loaded by type, not
// by width, so F32 on a 16-bit member would take in two bytes of its neighbour.
const FieldInfo kRun[] = {
    F(RunParams, U8, Version, ""),        F(RunParams, U8, DofMode, ""),
    F(RunParams, ShortStr, BoatFile, ""), F(RunParams, F32, WindV, "kt"),
    F(RunParams, F32, WHHS, "ft"),        F(RunParams, F32, WSteep, ""),
    F(RunParams, Flag, Head, ""),         F(RunParams, Flag, TankT, ""),
    F(RunParams, I16, Waves, ""),         F(RunParams, I16, Stokes, ""),
    F(RunParams, F32, Tmax, "s"),         F(RunParams, I16, RWvN, ""),
    F(RunParams, I16, DetailSp, ""),      F(RunParams, F32, DetailStrt, "s"),
    F(RunParams, F32, DetailStop, "s"),   F(RunParams, F32, HyAeroCD, ""),
    F(RunParams, F32, HyAeroCL, ""),      F(RunParams, F32, HyDens, "slug/ft^3"),
    F(RunParams, F32, CBAR, ""),          F(RunParams, F32, DTdeg06, "deg"),
    F(RunParams, F32, HyNu, "ft^2/s"),    F(RunParams, F32, RWvTdelay, "s"),
    F(RunParams, F32, ICZG, "ft"),        F(RunParams, F32, ICZG1, "ft/s"),
    F(RunParams, F32, ICT, "deg"),        F(RunParams, F32, ICT1, "deg/s"),
    F(RunParams, F32, ICV, "kt"),         F(RunParams, I32, ThrustCount, ""),
    F(RunParams, I16, StationCount, ""),
};

// Units are labels and nothing converts by them: DeadriseAft in degrees and DeadriseAftRad in
// radians are separate stored values. SplineFile is Text, padded with blanks and without a length
// byte, unlike BoatFile above.
const FieldInfo kBoat[] = {
    F(BoatRecord, I16, HullType, ""),
    F(BoatRecord, F32, Beam, "ft"),
    F(BoatRecord, F32, KeelDepth, "ft"),
    F(BoatRecord, F32, ChineDepth, "ft"),
    F(BoatRecord, F32, KeelExp, ""),
    F(BoatRecord, F32, ChineExp, ""),
    F(BoatRecord, F32, AA, ""),
    F(BoatRecord, F32, PlanExp, ""),
    F(BoatRecord, F32, Weight, "lb"),
    F(BoatRecord, F32, Gyradius, "ft"),
    F(BoatRecord, F32, LCG, "ft"),
    F(BoatRecord, F32, VCG, "ft"),
    F(BoatRecord, F32, Length, "ft"),
    F(BoatRecord, F32, AftLength, "ft"),
    F(BoatRecord, F32, ForeLength, "ft"),
    F(BoatRecord, I16, LevelerCount, ""),
    F(BoatRecord, Flag, SplineFlagA, ""),
    F(BoatRecord, Flag, SplineFlagB, ""),
    F(BoatRecord, F32, ThrustAngle, "deg"),
    F(BoatRecord, F32, ThrustDepth, "ft"),
    F(BoatRecord, F32, ThrustX, "ft"),
    F(BoatRecord, F32, TransomBeam, "ft"),
    F(BoatRecord, F32, ChineC1, ""),
    F(BoatRecord, F32, ChineC2, "1/ft"),
    F(BoatRecord, F32, ChineC3, "1/ft^2"),
    F(BoatRecord, F32, ChineRunLength, "ft"),
    F(BoatRecord, F32, ChineExpA, ""),
    F(BoatRecord, F32, ChineExpB, ""),
    F(BoatRecord, F32, DeckOverhang, "ft"),
    F(BoatRecord, F32, DeckForeLength, "ft"),
    F(BoatRecord, F32, DeckExpA, ""),
    F(BoatRecord, F32, DeckExpB, ""),
    F(BoatRecord, F32, DeckBeam, "ft"),
    F(BoatRecord, F32, DeckC1, ""),
    F(BoatRecord, F32, DeckC2, "1/ft"),
    F(BoatRecord, F32, DeckC3, "1/ft^2"),
    F(BoatRecord, F32, SheerLowS, "ft"),
    F(BoatRecord, F32, SheerLow, "ft"),
    F(BoatRecord, F32, SheerBow, "ft"),
    F(BoatRecord, F32, SheerTransom, "ft"),
    F(BoatRecord, F32, SheerExpFwd, ""),
    F(BoatRecord, F32, SheerExpAft, ""),
    F(BoatRecord, F32, SheerLowX, "ft"),
    F(BoatRecord, F32, ChineTransomAngle, "deg"),
    F(BoatRecord, F32, DeckTransomAngle, "deg"),
    F(BoatRecord, F32, DeckFlare, "ft"),
    F(BoatRecord, F32, DeckFlareTransom, "ft"),
    F(BoatRecord, Text, SplineFile, ""),
    F(BoatRecord, F32, StaticZG, "ft"),
    F(BoatRecord, F32, StaticTrim, "deg"),
    F(BoatRecord, F32, DeadriseAft, "deg"),
    F(BoatRecord, F32, DeadriseBow, "deg"),
    F(BoatRecord, F32, DeadriseAftRad, "rad"),
    F(BoatRecord, F32, DeadriseBowRad, "rad"),
    F(BoatRecord, F32, DeadriseRunLength, "ft"),
    F(BoatRecord, F32, DeadriseBlend, ""),
    F(BoatRecord, F32, DeadriseBlendC, ""),
    F(BoatRecord, F32, DeadriseExpA, ""),
    F(BoatRecord, F32, DeadriseExpB, ""),
    F(BoatRecord, F32, DeadriseDA, ""),
    F(BoatRecord, F32, DeadriseDB, ""),
    F(BoatRecord, F32, DeadriseRate, "rad/ft"),
    F(BoatRecord, F32, DeadriseSpan, "rad"),
    F(BoatRecord, F32, KeelBend, ""),
    F(BoatRecord, F32, KeelBendExp, ""),
    F(BoatRecord, F32, KeelBendRef, ""),
    F(BoatRecord, F32, KeelSlopeScale, ""),
    F(BoatRecord, F32, KeelBendDP, ""),
    F(BoatRecord, F32, KeelBendExpM1, ""),
    F(BoatRecord, F32, KeelExpM1, ""),
    F(BoatRecord, F32, PlanBowC, ""),
    F(BoatRecord, F32, PlanScale, ""),
    F(BoatRecord, F32, BowOffsetRatio, ""),
    F(BoatRecord, F32, PlanOffset, "ft"),
    F(BoatRecord, F32, PlanAmp, "ft"),
    F(BoatRecord, F32, PlanSlopeScale, ""),
    F(BoatRecord, Flag, SlopeTables, ""),
};

// StartTime and EndTime are the only doubles in the three tables; the F64 cases below serve them.
const FieldInfo kHeader[] = {
    F(HistoryHeader, I16, FormatMark, ""),      F(HistoryHeader, I16, LastValue, ""),
    F(HistoryHeader, F64, StartTime, "s"),      F(HistoryHeader, F64, EndTime, "s"),
    F(HistoryHeader, ShortStr, HeaderText, ""), F(HistoryHeader, I32, LastStep, ""),
};

#undef F

// Copies the bytes out instead of casting the pointer, because a member of a file record need not
// lie on an address aligned for its type. T decides how many bytes are read.
template <typename T>
T Load(const void* record, std::size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(record) + offset, sizeof v);
  return v;
}

}  // namespace

// The span looks into a static array, so it stays valid for the whole run of the program and may
// be kept.
std::span<const FieldInfo> RunParamsFields() {
  return kRun;
}
std::span<const FieldInfo> BoatRecordFields() {
  return kBoat;
}
std::span<const FieldInfo> HistoryHeaderFields() {
  return kHeader;
}

bool IsTextField(const FieldInfo& f) {
  return f.type == FieldInfo::ShortStr || f.type == FieldInfo::Text;
}

// Widens the stored value to double, which is exact for all the numeric types here. A single keeps
// its own rounding: a stored 0.1 comes back as about 0.10000000149.
double FieldNumber(const void* record, const FieldInfo& f) {
  switch (f.type) {
    case FieldInfo::U8:
    // A flag gives its stored byte, so one stored as 255 is 255 here, not 1.
    case FieldInfo::Flag:
      return Load<std::uint8_t>(record, f.offset);
    case FieldInfo::I16:
      return Load<std::int16_t>(record, f.offset);
    case FieldInfo::I32:
      return Load<std::int32_t>(record, f.offset);
    case FieldInfo::F32:
      return Load<float>(record, f.offset);
    case FieldInfo::F64:
      return Load<double>(record, f.offset);
    // ShortStr and Text end here; IsTextField tells such a 0 from a stored zero.
    default:
      return 0;
  }
}

std::string FieldText(const void* record, const FieldInfo& f) {
  const auto* bytes = static_cast<const std::uint8_t*>(record) + f.offset;
  switch (f.type) {
    case FieldInfo::ShortStr:
      // The first byte is the length, so the capacity is one less than the width: 85 characters
      // for the 86 bytes of BoatFile.
      return ShortString(bytes, f.width - 1);
    case FieldInfo::Text: {
      // The width is passed explicitly because a text that fills its field has no zero byte to
      // stop at.
      std::string s(reinterpret_cast<const char*>(bytes), f.width);
      // Only the end is trimmed, so blanks inside a name survive; a field of nothing but blanks or
      // zeros gives an empty string.
      while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) {
        s.pop_back();
      }
      return s;
    }
    case FieldInfo::F32:
      // Loaded as a float, not through FieldNumber: as a double, a stored 0.1 would need the
      // digits 0.10000000149011612 to read back the same.
      return ShortestText(Load<float>(record, f.offset));
    case FieldInfo::F64:
      return ShortestText(Load<double>(record, f.offset));
    default:
      // The integer types and flags arrive here. A double holds each of them exactly, and the cast
      // back makes the text "12" rather than "12.000000".
      return std::to_string(static_cast<long long>(FieldNumber(record, f)));
  }
}

}  // namespace vrd
