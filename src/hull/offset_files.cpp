// Readers of the spline hull files and slope tables; see offset_files.h.
#include "hull/offset_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/regular_file.h"
#include "files/names.h"

namespace vrd {

namespace {

namespace fs = std::filesystem;

using ColumnPtr = float (SplineTables::*)[kColumnSize];
using SplinePtr = SplineCoef (SplineTables::*)[kMaxSplinePoints];

constexpr int kMaxNumbersPerPoint = 10;

// One table layout: the columns that the numbers of a line go to, in file order, and the
// splines fitted afterwards with the first point of each.
struct FittedColumn {
  ColumnPtr column;
  SplinePtr spline;
  int first;
};

struct Layout {
  const char* title;  // names the table in messages
  int firstPoint;     // point number of the first line
  int numbers;        // numbers per point
  std::array<ColumnPtr, kMaxNumbersPerPoint> columns;
  int fitted;
  std::array<FittedColumn, 9> fits;
};

using T = SplineTables;

const Layout kFirstLayout{"Offset table",
                          -1,
                          8,
                          {&T::OffX, &T::OffKeel, &T::OffChineB, &T::OffChineH, &T::OffDeckB,
                           &T::OffSheer, &T::OffKeelRatio, &T::OffChineRatio},
                          7,
                          {{{&T::OffKeel, &T::KeelSpline, 0},
                            {&T::OffChineB, &T::ChineBSpline, 0},
                            {&T::OffChineH, &T::ChineHSpline, 0},
                            {&T::OffKeelRatio, &T::KeelRatioSpline, 0},
                            {&T::OffChineRatio, &T::ChineRatioSpline, 0},
                            {&T::OffDeckB, &T::DeckSpline, -1},
                            {&T::OffSheer, &T::SheerSpline, -1}}}};

const Layout kSecondLayout{
    "Offset table",
    -1,
    10,
    {&T::OffX, &T::OffKeel, &T::OffChine2B, &T::OffChine2H, &T::OffChineB, &T::OffChineH,
     &T::OffDeckB, &T::OffSheer, &T::OffKeelRatio, &T::OffChineRatio},
    9,
    {{{&T::OffChineB, &T::ChineBSpline, 0},
      {&T::OffChineH, &T::ChineHSpline, 0},
      {&T::OffKeel, &T::KeelSpline, 1},
      {&T::OffChine2B, &T::Chine2BSpline, 1},
      {&T::OffChine2H, &T::Chine2HSpline, 1},
      {&T::OffKeelRatio, &T::KeelRatioSpline, 1},
      {&T::OffChineRatio, &T::ChineRatioSpline, 1},
      {&T::OffDeckB, &T::DeckSpline, -1},
      {&T::OffSheer, &T::SheerSpline, -1}}}};

const Layout kThirdLayout{
    "Offset table",
    -1,
    10,
    {&T::OffX, &T::OffKeel, &T::OffChine2B, &T::OffChine2H, &T::OffChineB, &T::OffChineAngle,
     &T::OffDeckB, &T::OffSheer, &T::OffKeelRatio, &T::OffChineRatio},
    9,
    {{{&T::OffKeel, &T::KeelSpline, 0},
      {&T::OffChineB, &T::ChineBSpline, 0},
      {&T::OffChine2B, &T::Chine2BSpline, 0},
      {&T::OffChine2H, &T::Chine2HSpline, 0},
      {&T::OffChineAngle, &T::AngleSpline, 0},
      {&T::OffKeelRatio, &T::KeelRatioSpline, 0},
      {&T::OffChineRatio, &T::ChineRatioSpline, 0},
      {&T::OffDeckB, &T::DeckSpline, -1},
      {&T::OffSheer, &T::SheerSpline, -1}}}};

const Layout kSlopeLayout{
    "Slope table",
    0,
    3,
    {&T::OffX, &T::OffKeelRatio, &T::OffChineRatio},
    2,
    {{{&T::OffKeelRatio, &T::KeelRatioSpline, 0}, {&T::OffChineRatio, &T::ChineRatioSpline, 0}}}};

const Layout& LayoutOf(SplineVariant variant) {
  switch (variant) {
    case SplineVariant::First:
      return kFirstLayout;
    case SplineVariant::Second:
      return kSecondLayout;
    case SplineVariant::Third:
      break;
  }
  return kThirdLayout;
}

// ---- The text of a table ----------------------------------------------------------------

// The points of a table as read, at most kMaxSplinePoints of them kept; `count` counts all.
struct TextTable {
  std::array<std::array<float, kMaxNumbersPerPoint>, kMaxSplinePoints> points{};
  int count = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A decimal number of the program's one grammar (ParseDecimal: a comma, a second point, "inf"
// or hex is not a number) whose value fits a float32 column.
bool ParseNumber(std::string_view token, float& out) {
  const auto value = ParseDecimal(token);
  if (!value) {
    return false;
  }
  out = static_cast<float>(*value);
  return std::isfinite(out);
}

// Reads the points of `numbers` numbers each. Numbers are separated by blanks, tabs and line
// breaks (so a point may run over several lines); after a point's last number the rest of its
// line is skipped. Blank text after the last point ends the table; a point that the end of
// the file cuts short has zeros for its missing numbers.
TextTable ParseTable(std::string_view text, int numbers, const std::string& file) {
  TextTable table;
  std::size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < text.size() && IsBlank(text[pos])) {
      ++pos;
    }
  };
  for (;;) {
    skipBlanks();
    if (pos == text.size()) {
      break;
    }
    std::array<float, kMaxNumbersPerPoint> point{};
    for (int k = 0; k < numbers; ++k) {
      skipBlanks();
      if (pos == text.size()) {
        break;
      }
      const std::size_t start = pos;
      while (pos < text.size() && !IsBlank(text[pos])) {
        ++pos;
      }
      if (!ParseNumber(text.substr(start, pos - start), point[static_cast<std::size_t>(k)])) {
        throw InOutError(kInvalidNumber, file);
      }
    }
    // The rest of the line: up to and including its line break (LF, CR LF or CR).
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') {
      ++pos;
    }
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
    if (table.count < kMaxSplinePoints) {
      table.points[static_cast<std::size_t>(table.count)] = point;
    }
    ++table.count;
  }
  return table;
}

// The text of the table file, or false when it cannot be opened.
bool ReadTableText(const SplineSource& source, std::string& text, std::string& file) {
  const std::string name = FileNameOnly(source.SplineName);
  if (name.empty()) {
    file = "(the boat file names no spline file)";
    return false;
  }
  const fs::path path = ResolveName(source.Folder, name);
  file = path.string();
  try {
    text = ReadWholeFile(path);
  } catch (const InOutError& e) {
    // Missing or unreadable is the table's own message; a FIFO or a folder under the table's
    // name is an error of its own that names it.
    if (e.Fault() == kNotRegularFile) {
      throw;
    }
    return false;
  }
  return true;
}

// Fewest lines for every spline of the layout to have kMinSplinePoints points.
int MinimumLines(const Layout& layout) {
  int latestFirst = layout.firstPoint;
  for (int i = 0; i < layout.fitted; ++i) {
    latestFirst = std::max(latestFirst, layout.fits[static_cast<std::size_t>(i)].first);
  }
  return latestFirst - layout.firstPoint + kMinSplinePoints;
}

void CheckCount(const Layout& layout, int count, const std::string& file) {
  const std::string has = std::string(layout.title) + " has " + std::to_string(count) + " points";
  if (count > kMaxSplinePoints) {
    throw InOutError(has + ", at most " + std::to_string(kMaxSplinePoints) + " fit", file);
  }
  if (const int least = MinimumLines(layout); count < least) {
    throw InOutError(has + ", needs at least " + std::to_string(least) + " (" +
                         std::to_string(kMinSplinePoints) + " for each spline)",
                     file);
  }
}

// The hull's dimensions from a spline hull table (L the last point, k0 the keel height at the
// bow point, which the reference line passes through).
void SetBoatFields(const SplineTables& t, bool firstVariant, BoatRecord& b) {
  const auto at = [](const OffsetColumn& column, int point) -> double { return column[point + 1]; };
  const int L = t.LastPoint;
  const double k0 = at(t.OffKeel, 0);
  b.Length = t.OffX[L + 1];
  b.DeckOverhang = ToSingle(-at(t.OffX, -1));
  b.SheerBow = ToSingle(at(t.OffSheer, -1) - k0);
  b.KeelDepth = t.OffKeel[0 + 1];
  // The maximum-beam station: the first point of the largest chine half-breadth.
  double m = 0;
  int iMax = L;
  for (int i = 0; i <= L; ++i) {
    if (at(t.OffChineB, i) > m) {
      m = at(t.OffChineB, i);
      iMax = i;
    }
  }
  b.Beam = ToSingle(2 * m);
  b.DeckBeam = ToSingle(2 * at(t.OffDeckB, iMax));
  b.ForeLength = t.OffX[iMax + 1];
  if (firstVariant) {
    b.TransomBeam = ToSingle(2 * at(t.OffChineB, L));
    b.DeckFlareTransom = ToSingle(at(t.OffDeckB, L) - at(t.OffChineB, L));
    b.SheerTransom = ToSingle(at(t.OffSheer, L) - k0);
  }
}

// Knot list of the points `first` to L: their positions as float64.
void SetKnots(const SplineTables& t, int first, double* knots, std::int16_t& count) {
  const int L = t.LastPoint;
  for (int p = first; p <= L; ++p) {
    knots[p - first] = t.OffX[p + 1];
  }
  count = static_cast<std::int16_t>(L - first + 1);
}

// Reads a table of `layout` into a copy of `tables` (and of `boat`, for a spline hull) and
// commits both only when the whole table was read and fitted.
bool ReadTable(const Layout& layout, BoatRecord* boat, SplineTables& tables,
               const SplineSource& source, Messages& messages) {
  std::string text;
  std::string file;
  if (!ReadTableText(source, text, file)) {
    // The boat names the hull; the second line names the table that is missing.
    messages.Report(kNoSplineFile, std::string(kNoSplineFile) + source.BoatFile + "\n" +
                                       (file.empty() || file[0] == '(' ? file : FullPath(file)));
    return false;
  }
  const TextTable parsed = ParseTable(text, layout.numbers, file);
  CheckCount(layout, parsed.count, file);

  SplineTables t = tables;
  for (int k = 0; k < parsed.count; ++k) {
    const int index = layout.firstPoint + k + 1;
    for (int c = 0; c < layout.numbers; ++c) {
      (t.*layout.columns[static_cast<std::size_t>(c)])[index] =
          parsed.points[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
    }
  }
  const int L = layout.firstPoint + parsed.count - 1;
  t.LastPoint = static_cast<std::int16_t>(L);

  BoatRecord b = boat != nullptr ? *boat : BoatRecord{};
  if (boat != nullptr) {
    // Keel and chine meet at the bow point: its chine height is the keel height.
    t.OffChineH[0 + 1] = t.OffKeel[0 + 1];
    SetBoatFields(t, &layout == &kFirstLayout, b);
    if (&layout == &kSecondLayout) {
      t.Station1X = t.OffX[1 + 1];
    }
    SetKnots(t, -1, t.DeckKnots, t.DeckKnotCount);
    SetKnots(t, 0, t.HullKnots, t.HullKnotCount);
    if (&layout == &kSecondLayout) {
      SetKnots(t, 1, t.AftKnots, t.AftKnotCount);
    }
  } else {
    SetKnots(t, 0, t.HullKnots, t.HullKnotCount);
  }
  for (int i = 0; i < layout.fitted; ++i) {
    const FittedColumn& f = layout.fits[static_cast<std::size_t>(i)];
    FitSpline(t.OffX, t.*f.column, f.first, L, t.*f.spline);
  }

  tables = t;
  if (boat != nullptr) {
    *boat = b;
  }
  return true;
}

}  // namespace

bool ReadSplineHull(SplineVariant variant, BoatRecord& boat, SplineTables& tables,
                    const SplineSource& source, Messages& messages) {
  return ReadTable(LayoutOf(variant), &boat, tables, source, messages);
}

bool ReadSlopeTable(SplineTables& tables, const SplineSource& source, Messages& messages) {
  return ReadTable(kSlopeLayout, nullptr, tables, source, messages);
}

}  // namespace vrd
