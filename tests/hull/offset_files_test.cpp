// The readers of spline hull files and slope tables: line counts and line ends, points over
// two lines, the bow point, the boat fields, missing and malformed files, the table size
// limits, and the dispatch from PrepareHull.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/regular_file.h"
#include "hull/hull.h"
#include "hull/offset_files.h"
#include "support/fixtures.h"
#include "support/tables.h"

namespace vrd {
namespace {

// Gives a test its own folder, boat, tables and message log, so no state carries over from one
// case to the next. The log is declared before the messages that point to it, so it is destroyed
// after them; a copied Reader would still have its messages attached to the first one's log.
struct Reader {
  test::TempDir dir;
  BoatRecord boat = test::SampleBoat();
  SplineTables tables;
  std::vector<std::string> log;
  Messages messages;

  Reader() { messages.AttachLog(&log); }
  SplineSource Source(const std::string& name = "HULL.TXT") {
    return test::SourceFor(dir.Path(), name);
  }
  void Write(const std::string& text, const std::string& name = "HULL.TXT") {
    test::WriteText(dir / name, text);
  }
  // Changes boat and tables in place. A missing file gives false and a logged message, a malformed
  // one throws InOutError, and in both cases the tables keep what they held.
  bool Read(SplineVariant v, const std::string& name = "HULL.TXT") {
    return ReadSplineHull(v, boat, tables, Source(name), messages);
  }
  // Takes no boat, since a slope table sets no boat fields; it fails in the same two ways as Read.
  bool ReadSlope(const std::string& name = "HULL.TXT") {
    return ReadSlopeTable(tables, Source(name), messages);
  }
};

// The x column of a table: `first`, then 0, 1, 2 and so on, ending at lines - 2. Positions(4,
// -0.5) gives -0.5, 0, 1, 2. At least one value comes back even for 0 lines, so an empty table has
// to be written some other way.
std::vector<double> Positions(int lines, double first) {
  std::vector<double> xs{first};
  for (int i = 1; i < lines; ++i) {
    xs.push_back(i - 1);
  }
  return xs;
}

// Text of `lines` first-variant points (point -1 at -0.5, then x = 0, 1, 2, ...).
std::string FirstVariantText(int lines) {
  return test::TableText(test::HullRows(SplineVariant::First, Positions(lines, -0.5)));
}

// Twelve first-variant lines are points -1 to 10. The deck spline uses the twelve of them and the
// hull spline leaves out point -1, hence 12 and 11 knots. The arrays hold point i at index i + 1.
TEST(OffsetFiles, LineCountsAndLineEnds) {
  const std::string text = FirstVariantText(12);
  std::string crlf;
  for (const char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"LF", text},
      {"no final line break", text.substr(0, text.size() - 1)},
      {"CR LF", crlf},
      {"trailing blank text", text + "\n   \n\t \n  "},
      {"blank line inside", text.substr(0, 40) + "\n\n" + text.substr(40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    r.Write(c.text);
    ASSERT_TRUE(r.Read(SplineVariant::First));
    EXPECT_EQ(r.tables.LastPoint, 10);
    EXPECT_EQ(r.tables.DeckKnotCount, 12);
    EXPECT_EQ(r.tables.HullKnotCount, 11);
    EXPECT_EQ(r.tables.OffX[11], 10);  // point 10, the transom
    // The braces make a copy of the field. BoatRecord is packed, and the EXPECT macros take their
    // arguments by reference, which a packed field cannot be bound to.
    EXPECT_EQ(float{r.boat.Length}, 10);
  }
  // A slope table has no point -1: its first line is point 0, so the same twelve lines end at
  // point 11 and give twelve hull knots.
  Reader r;
  r.Write(test::TableText(test::SlopeRows(Positions(12, 0.5))));
  ASSERT_TRUE(r.ReadSlope());
  EXPECT_EQ(r.tables.LastPoint, 11);
  EXPECT_EQ(r.tables.HullKnotCount, 12);
}

// A point may run over lines; what follows a point's last number on its line is skipped.
TEST(OffsetFiles, PointOverTwoLinesAndExtraNumbers) {
  const std::string text = FirstVariantText(6);
  Reader plain;
  plain.Write(text);
  ASSERT_TRUE(plain.Read(SplineVariant::First));

  // Point 1 (third line) as five numbers, a line break, then three numbers; every other line
  // with two extra numbers that belong to no point.
  std::vector<std::string> lines;
  // Relies on the text ending in a line break. Without one, find would return npos, end + 1 would
  // wrap to 0 and the loop would start again from the first line without end.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string split;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 2) {
      std::size_t cut = 0;
      // Finds the fifth space, which follows the fifth number when single spaces separate them.
      // The space itself is dropped below and the line break takes its place, so the reader must
      // carry on to the next line for the remaining three.
      for (int k = 0; k < 5; ++k) {
        cut = lines[i].find(' ', cut + 1);
      }
      split += lines[i].substr(0, cut) + "\n" + lines[i].substr(cut + 1) + "\n";
    } else {
      // The word would be refused as a number if it were parsed, so this also shows that the
      // reader drops the rest of the line as text and does not merely skip surplus numbers.
      split += lines[i] + " 77 junk\n";
    }
  }
  Reader r;
  r.Write(split);
  ASSERT_TRUE(r.Read(SplineVariant::First));
  EXPECT_TRUE(test::SameTables(r.tables, plain.tables));
}

// Row 1 is point 0, because row 0 is point -1. The 99 in its chine height column must be replaced
// by the keel height; if it stayed, the section just behind the bow would have its chine far away
// from the keel.
TEST(OffsetFiles, BowPointChineHeightIsTheKeelHeight) {
  test::Rows rows = test::HullRows(SplineVariant::First, test::SmallHullX());
  rows[1][3] = 99;  // chine height of point 0
  Reader r;
  r.Write(test::TableText(rows));
  ASSERT_TRUE(r.Read(SplineVariant::First));
  EXPECT_EQ(r.tables.OffChineH[1], r.tables.OffKeel[1]);
  HullSection s;
  SplineSection(r.tables, SplineVariant::First, s, 0.0001, r.messages);
  EXPECT_NEAR(s.ChineZ, 0, 1e-4);  // the chine starts at the keel
}

// The keel height at point 0, here 2, is the KeelDepth and the level from which sheer heights are
// taken. Breadths in the table are halves, so the widest chine, 3, gives a Beam of 6.
TEST(OffsetFiles, BoatFieldsFromTheTable) {
  // x, keel, chineB, chineH, deckB, sheer, keelRatio, chineRatio
  const test::Rows rows = {
      {-0.75, 0, 0, 0, 0.5, 6.5, 1, 1},    {0, 2, 0, 2, 1, 6, 1, 1},
      {3, 1, 2, 2.5, 3, 5.5, 1, 1},        {6, 0.5, 3, 2.75, 3.5, 5.25, 1, 1},
      {9, 0.5, 3, 2.75, 3.75, 5.25, 1, 1}, {12, 0.5, 2.5, 2.75, 3.25, 5.5, 1, 1},
  };
  for (const auto v : {SplineVariant::First, SplineVariant::Second}) {
    SCOPED_TRACE(static_cast<int>(v));
    Reader r;
    // The second variant's columns: x, keel, chine2B, chine2H, chineB, chineH, deckB, sheer, ...
    test::Rows table = rows;
    if (v == SplineVariant::Second) {
      for (auto& row : table) {
        // The braced list is built from the old row before the assignment replaces it, so reading
        // row[2] to row[5] here still gives the first variant's values.
        row = {row[0], row[1], 0.5, 1.5, row[2], row[3], row[4], row[5], 1, 1};
      }
      // The added line moves the stern from 12 to 15, so the two variants must report different
      // lengths, and it gives the aft spline five knots: x = 3, 6, 9, 12 and 15.
      table.push_back({15, 0.5, 0.5, 1.5, 2, 2.75, 3, 5.75, 1, 1});
    }
    r.Write(test::TableText(table));
    const BoatRecord before = r.boat;
    ASSERT_TRUE(r.Read(v));
    EXPECT_EQ(float{r.boat.Length}, v == SplineVariant::First ? 12 : 15);
    EXPECT_EQ(float{r.boat.DeckOverhang}, 0.75f);
    EXPECT_EQ(float{r.boat.SheerBow}, 4.5f);  // 6.5 - keel height 2 at the bow point
    EXPECT_EQ(float{r.boat.KeelDepth}, 2);
    EXPECT_EQ(float{r.boat.Beam}, 6);
    EXPECT_EQ(float{r.boat.ForeLength}, 6);  // the first of the two widest points
    // Twice the deck half-breadth 3.5 at x = 6, the point where the chine is widest. The deck's
    // own largest value, 3.75 at x = 9, would have given 7.5.
    EXPECT_EQ(float{r.boat.DeckBeam}, 7);
    if (v == SplineVariant::First) {
      // From the last line, x = 12: twice the chine half-breadth 2.5, then the deck's 3.25 less
      // 2.5, then the sheer height 5.5 less the bow keel height 2. The second variant leaves the
      // transom beam and sheer as the boat had them.
      EXPECT_EQ(float{r.boat.TransomBeam}, 5);
      EXPECT_EQ(float{r.boat.DeckFlareTransom}, 0.75f);
      EXPECT_EQ(float{r.boat.SheerTransom}, 3.5f);
    } else {
      EXPECT_EQ(float{r.boat.TransomBeam}, float{before.TransomBeam});
      EXPECT_EQ(float{r.boat.SheerTransom}, float{before.SheerTransom});
      // The aft spline of the second variant starts at point 1, so its first knot and Station1X
      // are both that point's x, 3.
      EXPECT_EQ(r.tables.Station1X, 3);
      EXPECT_EQ(r.tables.AftKnotCount, 5);
      EXPECT_EQ(r.tables.AftKnots[0], 3);
    }
  }
}

// A good table is loaded first, so that an unchanged result means real data was kept and not just
// empty tables. The failing read asks for another variant than the one loaded.
TEST(OffsetFiles, MissingFileKeepsThePreviousTables) {
  Reader r;
  r.Write(FirstVariantText(8));
  ASSERT_TRUE(r.Read(SplineVariant::First));
  const SplineTables tables = r.tables;
  const BoatRecord boat = r.boat;
  // The message names the boat, and on its second line the table that is missing.
  const std::pair<std::string, std::string> cases[] = {
      {"NONE.TXT", FullPath(r.dir / "NONE.TXT")}, {"", "(the boat file names no spline file)"}};
  for (const auto& [name, missing] : cases) {
    SCOPED_TRACE(name);
    r.log.clear();
    EXPECT_FALSE(r.Read(SplineVariant::Second, name));
    EXPECT_FALSE(r.ReadSlope(name));
    const std::string expected = "No Spline File for=SAMPLE.BOT\n" + missing;
    // The same message twice, one from the hull reader and one from the slope reader.
    EXPECT_EQ(r.log, (std::vector<std::string>{expected, expected}));
    EXPECT_TRUE(test::SameTables(r.tables, tables));
    EXPECT_TRUE(test::SameBytes(&r.boat, &boat, sizeof boat));
  }
}

// The folders in the stored name are dropped and the rest matches without regard to case:
// HULL7.TXT finds hull7.txt. The log is checked before the second read, as a failed lookup adds a
// message.
TEST(OffsetFiles, NameIsReducedAndLookedUpInTheBoatFolder) {
  Reader r;
  r.Write(FirstVariantText(6), "hull7.txt");
  EXPECT_TRUE(r.Read(SplineVariant::First, "C:\\HULLS\\HULL7.TXT"));
  EXPECT_TRUE(r.log.empty());
  EXPECT_FALSE(r.Read(SplineVariant::First, "../" + r.dir.Path().filename().string() + "/X"));
}

// The bad text sits in the second line, after a good one, so unchanged tables mean that lines
// already read are not stored when a later one fails. The last entry, 1e99, is well formed but
// beyond float range and gets the same fault.
TEST(OffsetFiles, MalformedNumbersAreRejected) {
  for (const std::string bad : {"1,5", "abc", "1e", "--1", "1.2.3", ".", "inf", "0x10", "1e99"}) {
    SCOPED_TRACE(bad);
    Reader r;
    r.Write("0 1 1\n1 " + bad + " 1\n2 1 1\n3 1 1\n");
    const SplineTables before = r.tables;
    try {
      r.ReadSlope();
      FAIL() << "no InOutError";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.Fault(), kInvalidNumber);
      EXPECT_EQ(e.File(), (r.dir / "HULL.TXT").string());
    }
    EXPECT_TRUE(test::SameTables(r.tables, before));
  }
  Reader r;
  // Forms that must be accepted: a leading plus, a point with no digits after or before it, an
  // exponent in either case with or without a sign, a tab as separator and no final line break.
  // The second line reads as 1, -0.5, 10.
  r.Write("+0 1 1\n1. -.5 1E+1\n2 0.25e1 1\n3\t1 1");
  ASSERT_TRUE(r.ReadSlope());
  EXPECT_EQ(r.tables.OffX[2], 1);
  EXPECT_EQ(r.tables.OffKeelRatio[2], -0.5f);
  EXPECT_EQ(r.tables.OffChineRatio[2], 10);
  EXPECT_EQ(r.tables.OffKeelRatio[3], 2.5f);
}

// A point cut short by the end of the file reads the missing numbers as 0.
TEST(OffsetFiles, PointCutByTheEndOfTheFile) {
  Reader r;
  r.Write("0 1 1\n1 1 1\n2 1 1\n3 1");
  ASSERT_TRUE(r.ReadSlope());
  // The cut line still counts as a point. It is the fourth, the fewest a slope table may have, so
  // the read succeeds.
  EXPECT_EQ(r.tables.LastPoint, 3);
  EXPECT_EQ(r.tables.OffChineRatio[4], 0);
}

// The lower limits follow from four knots for each spline. A slope table starts at point 0 and
// needs 4 lines; the first variant's hull spline skips point -1, which makes 5; the second
// variant's aft spline also skips point 0, which makes 6.
TEST(OffsetFiles, TableSizeLimits) {
  const struct {
    const char* name;
    // Not used by the slope cases, which have no variant.
    SplineVariant variant;
    bool slope;
    int lines;
    const char* fault;  // empty: accepted
  } cases[] = {
      {"31 lines", SplineVariant::First, false, 31, "Offset table has 31 points, at most 30 fit"},
      {"30 lines", SplineVariant::First, false, 30, ""},
      {"first variant, 4 lines", SplineVariant::First, false, 4,
       "Offset table has 4 points, needs at least 5 (4 for each spline)"},
      {"first variant, 5 lines", SplineVariant::First, false, 5, ""},
      {"second variant, 5 lines", SplineVariant::Second, false, 5,
       "Offset table has 5 points, needs at least 6 (4 for each spline)"},
      {"third variant, 5 lines", SplineVariant::Third, false, 5, ""},
      {"slope table, 3 lines", SplineVariant::First, true, 3,
       "Slope table has 3 points, needs at least 4 (4 for each spline)"},
      {"slope table, 30 lines", SplineVariant::First, true, 30, ""},
      {"slope table, 31 lines", SplineVariant::First, true, 31,
       "Slope table has 31 points, at most 30 fit"},
      {"empty file", SplineVariant::First, false, 0,
       "Offset table has 0 points, needs at least 5 (4 for each spline)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    const auto xs = Positions(c.lines, -0.5);
    // Positions cannot return an empty list, so the case with no lines writes blank text instead.
    r.Write(c.lines == 0 ? std::string(" \n")
                         : test::TableText(c.slope ? test::SlopeRows(Positions(c.lines, 0.5))
                                                   : test::HullRows(c.variant, xs)));
    const SplineTables before = r.tables;
    try {
      if (c.slope) {
        r.ReadSlope();
      } else {
        r.Read(c.variant);
      }
      // Reached only if the read did not throw, so a case that names a fault fails here. An
      // accepted case that throws fails in the handler, where its empty fault does not match.
      EXPECT_STREQ(c.fault, "") << "accepted";
      if (!c.slope) {
        EXPECT_EQ(r.tables.DeckKnotCount, c.lines);
      }
    } catch (const InOutError& e) {
      EXPECT_EQ(e.Fault(), c.fault);
      EXPECT_EQ(e.File(), (r.dir / "HULL.TXT").string());
      EXPECT_TRUE(test::SameTables(r.tables, before));
    }
  }
}

// PrepareHull picks the reader by hull type and flags; a parametric hull with SlopeTables
// reads the slope table and its sections take their bottom curve from it.
TEST(OffsetFiles, PrepareHullDispatch) {
  // Hull type 7 takes its shape from a spline file, and the two flags together pick the variant.
  const struct {
    int flagA, flagB;
    SplineVariant variant;
  } cases[] = {
      {0, 1, SplineVariant::First}, {1, 0, SplineVariant::Second}, {1, 1, SplineVariant::Third}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    Reader r;
    r.Write(test::TableText(test::HullRows(c.variant, test::SmallHullX())));
    r.boat.HullType = 7;
    r.boat.SplineFlagA = static_cast<std::uint8_t>(c.flagA);
    r.boat.SplineFlagB = static_cast<std::uint8_t>(c.flagB);
    const BoatRecord before = r.boat;
    PrepareHull(r.boat, r.tables, r.Source(), r.messages);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(float{r.boat.Length}, 10);
    EXPECT_EQ(float{r.boat.KeelDepth}, 3);
    EXPECT_EQ(float{r.boat.ChineC2}, float{before.ChineC2});  // nothing parametric is derived
    // Marks left by one reader alone show which one ran: Station1X is set by the second variant,
    // and the chine angles are filled by the third.
    EXPECT_EQ(r.tables.Station1X, c.variant == SplineVariant::Second ? 2 : 0);
    EXPECT_EQ(r.tables.OffChineAngle[3] != 0, c.variant == SplineVariant::Third);
    HullModel hull;
    DeriveRunConstants(r.boat, test::SampleRun(), hull);
    // Length 10 over the sample run's 40 stations.
    EXPECT_EQ(hull.StationSpacing, 0.25);
    EXPECT_EQ(hull.CGDepth, 0);  // KeelDepth 3 - VCG 3
    StationTable table;
    FillStationTable(r.boat, r.tables, table, r.messages);
    // Station 40 is the transom, x = 10. KeelZ is measured down from the keel height at the bow,
    // 3, so it is 3 less the table's keel height there.
    EXPECT_NEAR(table[40].KeelZ, 3 - test::PolyHull{}.keel(10), 1e-9);
  }

  for (const int type : {2, 3}) {
    SCOPED_TRACE(type);
    Reader r;
    r.boat.HullType = static_cast<std::int16_t>(type);
    r.boat.SlopeTables = 1;
    test::PolyHull p;
    p.chineRatio = test::Poly{0.5};
    r.Write(test::TableText(test::SlopeRows({0, 10, 20, 30, 40}, p)));
    PrepareHull(r.boat, r.tables, r.Source(), r.messages);
    EXPECT_EQ(r.tables.HullKnotCount, 5);
    HullSection s;
    EvaluateSection(r.boat, r.tables, s, 12, r.messages);
    // Chine half-breadth over the height from keel to chine, which is the mean slope of the bottom
    // curve. The curve C1 t + C2 t^2 + C3 t^3 starts with this slope divided by the keel ratio and
    // must reach the ratio at t = 1, so its coefficients add up to it.
    const double ratio = s.ChineHalfBreadth / (s.KeelZ - s.ChineZ);
    EXPECT_NEAR(s.BottomC1, ratio / p.keelRatio(12), 1e-9);
    EXPECT_NEAR(s.BottomC1 + s.BottomC2 + s.BottomC3, ratio, 1e-9);
    EXPECT_TRUE(r.log.empty());
  }
}

// A rejected bottom curve is reported at every station where it occurs.
TEST(OffsetFiles, SlopeErrorOncePerStation) {
  Reader r;
  r.boat.SlopeTables = 1;
  test::PolyHull p;
  p.keelRatio = test::Poly{1};
  // Between the two roots the slope is negative, for example -r/3 at t = 1/3, so the curve would
  // turn back on its way to the chine.
  p.chineRatio = test::Poly{0.2};  // P'(t) = r (1 - 8t + 12t^2), zero at t = 1/6 and 1/2
  r.Write(test::TableText(test::SlopeRows({0, 10, 20, 30, 40}, p)));
  PrepareHull(r.boat, r.tables, r.Source(), r.messages);
  StationTable table;
  FillStationTable(r.boat, r.tables, table, r.messages);
  // Stations 0 to 40, one message for each; PrepareHull adds none of its own.
  EXPECT_EQ(r.log.size(), 41u);
  for (const auto& m : r.log) {
    EXPECT_EQ(m, "Error in Slope specification");
  }
}

}  // namespace
}  // namespace vrd
