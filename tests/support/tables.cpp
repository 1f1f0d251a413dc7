// Offset tables for the hull tests; see tables.h.
#include "support/tables.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace vrd::test {

std::vector<double> SmallHullX() {
  // The stations ascend but are not evenly spaced: the first gap is 0.5, the others 2, and the
  // first station lies at a negative x.
  return {-0.5, 0, 2, 4, 6, 8, 10};
}

Rows HullRows(SplineVariant variant, const std::vector<double>& xs, const PolyHull& h) {
  Rows rows;
  for (const double x : xs) {
    // The variant decides the column order: First has 8 columns, Second and Third have 10. Each
    // row starts with x and ends with the two ratios.
    switch (variant) {
      case SplineVariant::First:
        rows.push_back({x, h.keel(x), h.chineB(x), h.chineH(x), h.deckB(x), h.sheer(x),
                        h.keelRatio(x), h.chineRatio(x)});
        break;
      case SplineVariant::Second:
        rows.push_back({x, h.keel(x), h.chine2B(x), h.chine2H(x), h.chineB(x), h.chineH(x),
                        h.deckB(x), h.sheer(x), h.keelRatio(x), h.chineRatio(x)});
        break;
      // As wide as Second, so the width cannot tell the two apart: the sixth column holds the
      // angle here and chineH there.
      case SplineVariant::Third:
        rows.push_back({x, h.keel(x), h.chine2B(x), h.chine2H(x), h.chineB(x), h.angle(x),
                        h.deckB(x), h.sheer(x), h.keelRatio(x), h.chineRatio(x)});
        break;
    }
  }
  return rows;
}

Rows SlopeRows(const std::vector<double>& xs, const PolyHull& h) {
  Rows rows;
  for (const double x : xs) {
    // The same ratios that end each row of HullRows, so for equal xs and hull the two tables
    // agree.
    rows.push_back({x, h.keelRatio(x), h.chineRatio(x)});
  }
  return rows;
}

std::string TableText(const Rows& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      char buf[32];
      // Nine significant digits bring any float32 back exactly, though not every double. The
      // longest finite result, such as -1.23456789e-308, has 16 characters and fits the buffer.
      std::snprintf(buf, sizeof buf, "%.9g", row[i]);
      // The space goes before each value but the first, so the row {0, 2.5} becomes "0 2.5" with
      // no trailing blank.
      text += (i > 0 ? " " : "") + std::string(buf);
    }
    text += "\n";
  }
  return text;
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // Binary mode writes line ends as given. The folder must already exist, since ofstream does not
  // create it.
  std::ofstream(path, std::ios::binary) << text;
}

bool SameBytes(const void* a, const void* b, std::size_t n) {
  // Bitwise, so stricter than == for floating-point values: 0.0 and -0.0 differ, while NaNs with
  // equal bits match.
  return std::memcmp(a, b, n) == 0;
}

bool SameTables(const SplineTables& a, const SplineTables& b) {
  // Taking references keeps an array from decaying to a pointer, so sizeof covers the whole
  // member, including any entries beyond the counts.
  const auto same = [](const auto& x, const auto& y) { return SameBytes(&x, &y, sizeof x); };
  return same(a.OffX, b.OffX) && same(a.OffKeel, b.OffKeel) && same(a.OffChineB, b.OffChineB) &&
         same(a.OffChineH, b.OffChineH) && same(a.OffChine2B, b.OffChine2B) &&
         same(a.OffChine2H, b.OffChine2H) && same(a.OffDeckB, b.OffDeckB) &&
         same(a.OffSheer, b.OffSheer) && same(a.OffKeelRatio, b.OffKeelRatio) &&
         same(a.OffChineRatio, b.OffChineRatio) && same(a.OffChineAngle, b.OffChineAngle) &&
         a.LastPoint == b.LastPoint && a.Station1X == b.Station1X &&
         same(a.DeckKnots, b.DeckKnots) && a.DeckKnotCount == b.DeckKnotCount &&
         same(a.HullKnots, b.HullKnots) && a.HullKnotCount == b.HullKnotCount &&
         same(a.AftKnots, b.AftKnots) && a.AftKnotCount == b.AftKnotCount &&
         same(a.KeelSpline, b.KeelSpline) && same(a.ChineBSpline, b.ChineBSpline) &&
         same(a.ChineHSpline, b.ChineHSpline) && same(a.Chine2BSpline, b.Chine2BSpline) &&
         same(a.Chine2HSpline, b.Chine2HSpline) && same(a.DeckSpline, b.DeckSpline) &&
         same(a.SheerSpline, b.SheerSpline) && same(a.KeelRatioSpline, b.KeelRatioSpline) &&
         same(a.ChineRatioSpline, b.ChineRatioSpline) && same(a.AngleSpline, b.AngleSpline);
}

SplineSource SourceFor(const std::filesystem::path& folder, const std::string& name) {
  // The boat name is fixed to the one SampleRun uses.
  return SplineSource{folder, name, "SAMPLE.BOT"};
}

}  // namespace vrd::test
