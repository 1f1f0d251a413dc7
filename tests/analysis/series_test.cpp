// The runs table of a folder: the rows of good runs and of runs that cannot be opened (a cut run
// file, a missing history, a missing boat file), the figures the same as `vrdtool stats` gives
// of the run (its spectral figures included), the rows delivered as they are made and the cancel;
// and the cache of rows: used only while every file of the run is unchanged, never when damaged or
// of another statistics version.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/json.h"
#include "analysis/run_figures.h"
#include "analysis/series.h"
#include "analysis/series_cache.h"
#include "analysis/stats.h"
#include "core/numbers.h"
#include "files/data_files.h"
#include "files/history.h"
#include "support/fixtures.h"
#include "support/tables.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

// Steps 0.05 s apart of a boat heaving 0.5 ft and pitching 2 deg with a period of 1 s, with an
// impact of `peak` g every 20 steps and -0.4 g between them.
std::vector<test::Step> Moving(int n, float peak) {
  std::vector<test::Step> steps = test::SteadySteps(n, 0.05);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double phase = 2 * std::numbers::pi * steps[i].t;
    steps[i].values[0] = static_cast<float>(0.5 * std::sin(phase));
    steps[i].values[3] = static_cast<float>(2.0 * std::numbers::pi / 180 * std::cos(phase));
    steps[i].values[2] = static_cast<float>((i % 20 == 7 ? peak : -0.4) * 32.18);
  }
  return steps;
}

// The figures `vrdtool stats` gives of a whole run, spectral ones included: what its row must
// hold.
RunFigures FiguresOfRun(const fs::path& vrd) {
  Messages quiet;
  return FiguresOfRunFile(vrd.string(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity(), true, quiet);
}

void ExpectSameFigures(FigureSource a, FigureSource b) {
  EXPECT_EQ(a.Stats.Steps, b.Stats.Steps);
  EXPECT_EQ(a.Stats.FirstStep, b.Stats.FirstStep);
  EXPECT_EQ(a.Stats.T0, b.Stats.T0);
  EXPECT_EQ(a.Stats.T1, b.Stats.T1);
  EXPECT_EQ(a.Stats.Notes, b.Stats.Notes);
  // Every figure, to the last bit.
  for (const FigureInfo& f : Figures()) {
    EXPECT_EQ(f.Get(a), f.Get(b)) << f.Path();
  }
}

// A folder of six runs, in name order: A1 (waves, head seas, a described case), B2 (flat water,
// no description), C3 (its run file cut short), D4 (its history missing), E5 (its boat file
// missing), F6 (waves, following seas).
class SeriesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path f = dir.Path();
    RunParams waves = test::SampleRunInWaves(2);
    test::WriteRunFiles(f, "A1", waves, test::SampleBoat(), Moving(400, 2.5f),
                        "A1: Deep vee at 12 kt\nin a sinusoidal sea.\n");
    test::WriteRunFiles(f, "B2", test::SampleRun(), test::SampleBoat(), Moving(300, 1.5f));
    fs::remove(f / "B2.TXT");
    test::WriteRunFiles(f, "C3", test::SampleRun(), test::SampleBoat(), Moving(100, 1.0f));
    fs::resize_file(f / "C3.VRD", 10);
    test::WriteRunFiles(f, "D4", test::SampleRun(), test::SampleBoat(), Moving(100, 1.0f));
    fs::remove(f / "D4.PTS");
    RunParams lost = test::SampleRun();
    SetBoatFileName(lost, "GONE.BOT");
    test::WriteRunFiles(f, "E5", lost, test::SampleBoat(), Moving(100, 1.0f));
    fs::remove(f / "GONE.BOT");
    RunParams following = test::SampleRunInWaves(0);
    following.Head = 0;
    test::WriteRunFiles(f, "F6", following, test::SampleBoat(), Moving(200, 3.0f));
    cache = dir / "cache";
  }

  std::vector<SeriesRow> Rows(const fs::path& cacheDir = {}, std::size_t threads = 0) {
    SeriesOptions o;
    o.CacheDir = cacheDir;
    o.Threads = threads;
    return ComputeSeries(RunFilesIn(dir.Path()), o);
  }

  test::TempDir dir;
  fs::path cache;
};

TEST_F(SeriesFolder, RowsOfGoodRunsAndOfRunsThatCannotBeOpened) {
  const std::vector<SeriesRow> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  const fs::path f = fs::absolute(dir.Path()).lexically_normal();

  const SeriesRow& a = rows[0];
  EXPECT_EQ(a.Name, "A1");
  EXPECT_EQ(a.File, f / "A1.VRD");
  ASSERT_TRUE(a.Ok) << a.Error;
  EXPECT_EQ(a.Case, "Deep vee at 12 kt");
  EXPECT_EQ(a.BoatFile, "SAMPLE.BOT");
  EXPECT_EQ(a.HullType, 2);
  EXPECT_EQ(a.LengthFt, 40.0);  // aft 20 + fore 20
  EXPECT_EQ(a.SeaStateName, "Sinusoidal Sea");
  EXPECT_EQ(a.WaveHeightFt, 2.0);
  EXPECT_EQ(a.Heading, SeaHeading::Head);
  EXPECT_EQ(a.Steps, 400);
  EXPECT_DOUBLE_EQ(a.DurationS, 399 * 0.05);
  EXPECT_FALSE(a.FromCache);
  ExpectSameFigures(FiguresOf(a), FiguresOfRun(a.File));
  ASSERT_TRUE(a.Spectral.Heave && a.Spectral.Wave);  // a seaway's spectra
  EXPECT_TRUE(a.Stats.Impacts.Peaks.empty());        // the figures, not every impact
  EXPECT_EQ(a.Stats.Impacts.N, 20);
  ASSERT_TRUE(a.Stats.HeaveCycles.SignificantDoubleAmplitude);
  EXPECT_NEAR(*a.Stats.HeaveCycles.SignificantDoubleAmplitude, 1.0, 0.02);

  const SeriesRow& b = rows[1];
  ASSERT_TRUE(b.Ok) << b.Error;
  EXPECT_EQ(b.Case, std::nullopt);  // no description
  EXPECT_EQ(b.SeaStateName, "Flat Sea");
  EXPECT_EQ(b.WaveHeightFt, std::nullopt);
  EXPECT_EQ(b.Heading, std::nullopt);
  ExpectSameFigures(FiguresOf(b), FiguresOfRun(b.File));
  ASSERT_EQ(b.Messages.size(), 1u);
  EXPECT_NE(b.Messages[0].find("B2.TXT"), std::string::npos) << b.Messages[0];

  // Each failure on one line that names the file at fault.
  const struct {
    std::size_t row;
    std::string name;
    std::string error;
  } failures[] = {
      {2, "C3", "Read beyond end of file: " + (f / "C3.VRD").string()},
      {3, "D4", "Missing PTH file (" + (f / "D4.PTS").string() + ")"},
      {4, "E5", "Boat File Not Found! (" + (f / "GONE.BOT").string() + ")"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    const SeriesRow& r = rows[c.row];
    EXPECT_EQ(r.Name, c.name);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_EQ(r.Error.find('\n'), std::string::npos);
    EXPECT_EQ(SeriesCellText(r, SeriesColumn::Case), c.error);
    EXPECT_EQ(SeriesCellText(r, SeriesColumn::A110), "");
    EXPECT_EQ(SeriesNumber(r, SeriesColumn::Steps), std::nullopt);
  }

  const SeriesRow& g = rows[5];
  ASSERT_TRUE(g.Ok) << g.Error;
  EXPECT_EQ(g.SeaStateName, "Random Sea");
  EXPECT_EQ(g.Heading, SeaHeading::Following);
  EXPECT_EQ(SeriesCellText(g, SeriesColumn::Heading), "following");
  ExpectSameFigures(FiguresOf(g), FiguresOfRun(g.File));
}

// The table's cells are the row's figures with the statistics' decimals.
TEST_F(SeriesFolder, CellsShowTheFigures) {
  const SeriesRow a = Rows()[0];
  EXPECT_EQ(SeriesCellText(a, SeriesColumn::Run), "A1");
  EXPECT_EQ(SeriesCellText(a, SeriesColumn::Steps), "400");
  EXPECT_EQ(SeriesCellText(a, SeriesColumn::Length), "40.00");
  EXPECT_EQ(SeriesCellText(a, SeriesColumn::A110), FixedFigure(*a.Stats.Impacts.A1_10G, 3));
  EXPECT_EQ(SeriesCellText(a, SeriesColumn::Vdv), FixedFigure(*a.Stats.Exposure.Vdv, 3));
  EXPECT_EQ(SeriesNumber(a, SeriesColumn::MeanSpeed), a.Stats.SpeedKt.Mean);
  EXPECT_EQ(SeriesNumber(a, SeriesColumn::Case), std::nullopt);
  std::set<SeriesColumn> seen;
  for (const SeriesColumnInfo& c : SeriesColumns()) {
    EXPECT_TRUE(seen.insert(c.Column).second) << c.Title;
    EXPECT_EQ(c.Numeric, SeriesNumber(a, c.Column).has_value()) << c.Title;
  }
}

// Each row is handed over once, as it is made, with its index; a cancel stops the rest.
TEST_F(SeriesFolder, RowsAreDeliveredAsTheyComeAndACancelStopsTheRest) {
  const std::vector<fs::path> files = RunFilesIn(dir.Path());
  std::vector<int> seen(files.size(), 0);
  SeriesOptions o;
  o.OnRow = [&](std::size_t i, const SeriesRow& row) {
    ++seen[i];
    EXPECT_EQ(row.Name, files[i].stem().string());
  };
  ComputeSeries(files, o);
  EXPECT_EQ(seen, std::vector<int>(files.size(), 1));

  // One worker, cancelled by the first row: no second row is made.
  std::atomic<bool> cancel{false};
  int delivered = 0;
  SeriesOptions one;
  one.Threads = 1;
  one.Cancel = &cancel;
  one.OnRow = [&](std::size_t, const SeriesRow&) {
    ++delivered;
    cancel = true;
  };
  EXPECT_THROW(ComputeSeries(files, one), LoadCancelled);
  EXPECT_EQ(delivered, 1);
}

// A second pass over an unchanged folder takes every good row from the cache, the same figures;
// the rows of runs that cannot be opened are made again (they are not kept).
TEST_F(SeriesFolder, UnchangedRunsComeFromTheCache) {
  const std::vector<SeriesRow> first = Rows(cache);
  const std::vector<SeriesRow> second = Rows(cache);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i].Name);
    EXPECT_FALSE(first[i].FromCache);
    EXPECT_EQ(second[i].FromCache, first[i].Ok);
    EXPECT_EQ(second[i].Ok, first[i].Ok);
    EXPECT_EQ(second[i].Error, first[i].Error);
    EXPECT_EQ(second[i].Messages, first[i].Messages);
    EXPECT_EQ(second[i].Case, first[i].Case);
    EXPECT_EQ(second[i].BoatFile, first[i].BoatFile);
    EXPECT_EQ(second[i].HullType, first[i].HullType);
    EXPECT_EQ(second[i].LengthFt, first[i].LengthFt);
    EXPECT_EQ(second[i].WeightLb, first[i].WeightLb);
    EXPECT_EQ(second[i].SeaStateName, first[i].SeaStateName);
    EXPECT_EQ(second[i].WaveHeightFt, first[i].WaveHeightFt);
    EXPECT_EQ(second[i].Heading, first[i].Heading);
    EXPECT_EQ(second[i].DurationS, first[i].DurationS);
    EXPECT_EQ(second[i].Steps, first[i].Steps);
    ExpectSameFigures(FiguresOf(second[i]), FiguresOf(first[i]));
  }
  // Without a cache folder nothing is read or written.
  for (const SeriesRow& r : Rows()) {
    EXPECT_FALSE(r.FromCache);
  }
}

// A change to any file a row was computed from makes that row computed again, whether the file
// was rewritten, touched, removed or added; the rows of the other runs still come from the cache.
TEST_F(SeriesFolder, AChangedFileMakesItsRowsComputedAgain) {
  const fs::path f = dir.Path();
  const auto later = [](const fs::path& p) {
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(2));
  };
  const std::vector<std::size_t> good{0, 1, 5};  // A1, B2, F6
  const struct {
    const char* what;
    std::vector<std::size_t> changed;  // the rows computed again
    std::function<void()> change;
  } cases[] = {
      {"the run file touched", {0}, [&] { later(f / "A1.VRD"); }},
      {"the history touched", {0}, [&] { later(f / "A1.PTS"); }},
      {"the history rewritten with the same size",
       {5},
       [&] {
         std::vector<test::Step> steps = Moving(200, 3.0f);
         steps[10].values[2] = 9.0f * 32.18f;
         test::WriteHistory(f / "F6.PTS", test::MakeHeader(199, 11, 0, steps.back().t), steps);
       }},
      {"the description edited", {0}, [&] { std::ofstream(f / "A1.TXT") << "A1: Another hull\n"; }},
      {"a description added", {1}, [&] { std::ofstream(f / "B2.TXT") << "B2: Flat water\n"; }},
      {"the description removed", {0}, [&] { fs::remove(f / "A1.TXT"); }},
      {"the boat file the three share touched", {0, 1, 5}, [&] { later(f / "SAMPLE.BOT"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rows(cache);  // every good row in the cache
    c.change();
    const std::vector<SeriesRow> rows = Rows(cache);
    for (const std::size_t i : good) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
      EXPECT_EQ(rows[i].FromCache, !changed) << rows[i].Name;
      ExpectSameFigures(FiguresOf(rows[i]), FiguresOfRun(rows[i].File));
    }
  }
  // The row of the rewritten history holds its new highest impact.
  EXPECT_NEAR(*Rows(cache)[5].Stats.Impacts.MaxG, 9.0, 1e-5);
}

// The slope table a boat reads is one of the row's files: a change to it makes the row computed
// again.
TEST(SeriesCache, TheBoatsTableIsOneOfTheFiles) {
  test::TempDir dir;
  BoatRecord boat = test::SampleBoat();
  boat.SlopeTables = 1;
  SetSplineFileName(boat, "HULL.SLP");
  const fs::path vrd =
      test::WriteRunFiles(dir.Path(), "R1", test::SampleRun(), boat, test::SteadySteps(50, 0.1));
  test::WriteText(dir / "HULL.SLP", test::TableText(test::SlopeRows(test::SmallHullX())));
  SeriesOptions o;
  o.CacheDir = dir / "cache";
  const std::vector<SeriesRow> first = ComputeSeries({vrd}, o);
  ASSERT_TRUE(first[0].Ok) << first[0].Error;
  ASSERT_EQ(first[0].Sources.size(), 5u);
  EXPECT_EQ(first[0].Sources[4].Wanted, dir / "HULL.SLP");
  EXPECT_TRUE(first[0].Sources[4].Exists);
  EXPECT_TRUE(ComputeSeries({vrd}, o)[0].FromCache);
  fs::last_write_time(dir / "HULL.SLP",
                      fs::last_write_time(dir / "HULL.SLP") + std::chrono::seconds(2));
  EXPECT_FALSE(ComputeSeries({vrd}, o)[0].FromCache);
}

// An entry sealed again: the checksum of the entry without it, FNV-1a of 64 bits, so that a test
// can write an entry that is whole but says something else.
std::string Sealed(Json entry) {
  entry.erase("check");
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : entry.dump()) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  entry["check"] = hex;
  return entry.dump() + "\n";
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A damaged entry, one of another layout or statistics version and one of another run are not
// used: the row is computed again, with the right figures, and its entry written whole again.
TEST_F(SeriesFolder, DamagedOrForeignEntriesAreNotTrusted) {
  const SeriesRow original = Rows(cache)[0];
  const fs::path entry = CacheEntryPath(cache, original.File);
  const std::string good = ReadText(entry);
  const Json parsed = Json::parse(good);
  const auto changed = [&](const char* key, const Json& value) {
    Json e = parsed;
    e[key] = value;
    return Sealed(e);
  };
  const auto figure = [&](const Json& value) {
    Json e = parsed;
    e["row"]["stats"]["exposure"]["vdv"] = value;
    return e;
  };
  std::string vdvChanged = good;
  const std::string was = "\"vdv\":" + parsed["row"]["stats"]["exposure"]["vdv"].dump();
  ASSERT_NE(vdvChanged.find(was), std::string::npos);
  vdvChanged.replace(vdvChanged.find(was), was.size(), "\"vdv\":99");
  // An entry of the layout before the rows had their spectral figures.
  Json unspectral = parsed;
  unspectral["layout"] = 2;
  unspectral["row"]["stats"].erase("spectral");
  Json otherRun = parsed;
  otherRun["row"]["path"] = (original.File.parent_path() / "Z9.VRD").string();
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"a figure changed, the checksum left", vdvChanged},
      {"a figure that is no number", Sealed(figure("nan"))},
      {"garbage", std::string(300, '\x7f')},
      {"another statistics version", changed("stats_version", kStatsVersion + 1)},
      {"another layout", changed("layout", 1)},
      {"a row without its spectral figures", Sealed(unspectral)},
      {"a source missing", changed("sources", Json::array())},
      {"another run's entry", Sealed(otherRun)},
      {"an entry of the line-based layout", "format\tvrdview2 runs table cache 1\n"},
  };
  // The way the cases are made is sound: the same entry sealed again is trusted.
  WriteText(entry, Sealed(parsed));
  ASSERT_TRUE(Rows(cache)[0].FromCache);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(entry, c.text);
    const SeriesRow row = Rows(cache)[0];
    EXPECT_FALSE(row.FromCache);
    ExpectSameFigures(FiguresOf(row), FiguresOf(original));
    EXPECT_EQ(ReadText(entry), good);  // written again, whole
  }
  // A folder under the entry's name is no entry either; the row is still made.
  fs::remove(entry);
  fs::create_directory(entry);
  EXPECT_TRUE(Rows(cache)[0].Ok);
}

TEST(SeriesCache, FolderFromTheEnvironment) {
  const struct {
    const char* home;
    const char* xdg;
    const char* expected;
  } cases[] = {
      {"/home/ann", "/var/cache/ann", "/var/cache/ann/vrdview2/series"},
      {"/home/ann", "", "/home/ann/.cache/vrdview2/series"},
      {"/home/ann", "relative/cache", "/home/ann/.cache/vrdview2/series"},  // ignored
      {"", "", ""},
      {"relative", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SeriesCacheDir(c.home, c.xdg), fs::path(c.expected)) << c.home << " " << c.xdg;
  }
}

// A row of a run that opened, with a mean speed (kt), or without one (a run of no steps); and a
// row of a run that could not be opened.
SeriesRow WithSpeed(const std::string& name, std::optional<double> kt) {
  SeriesRow r;
  r.Name = name;
  r.Ok = true;
  r.SeaStateName = "Flat Sea";
  if (kt) {
    r.Stats.Steps = 10;
    r.Stats.SpeedKt.Mean = *kt;
  }
  return r;
}
SeriesRow Failed(const std::string& name) {
  SeriesRow r;
  r.Name = name;
  r.Error = "Read beyond end of file: /runs/" + name + ".VRD";
  return r;
}

// The table sorted by a column: numbers by value (9.5 before 10, which text would not give), text
// with either letter case alike, rows without a figure last in either direction, ties in the
// order the rows were given.
TEST(SeriesOrder, NumbersByValueTextByLettersAndRowsWithoutAFigureLast) {
  const std::vector<SeriesRow> speeds{WithSpeed("A", 10.0), WithSpeed("B", 9.5),
                                      WithSpeed("C", 100.0)};
  const std::vector<SeriesRow> gaps{WithSpeed("A", std::nullopt), WithSpeed("B", 9.5), Failed("C"),
                                    WithSpeed("D", 10.0)};
  const std::vector<SeriesRow> names{WithSpeed("b2", 1.0), WithSpeed("B1", 1.0),
                                     WithSpeed("a3", 1.0)};
  const std::vector<SeriesRow> ties{WithSpeed("A", 5.0), WithSpeed("B", 5.0), WithSpeed("C", 5.0)};
  const struct {
    const char* name;
    const std::vector<SeriesRow>& rows;
    SeriesColumn column;
    bool descending;
    std::vector<std::size_t> order;
  } cases[] = {
      {"numbers ascending", speeds, SeriesColumn::MeanSpeed, false, {1, 0, 2}},
      {"numbers descending", speeds, SeriesColumn::MeanSpeed, true, {2, 0, 1}},
      {"no figure last, ascending", gaps, SeriesColumn::MeanSpeed, false, {1, 3, 0, 2}},
      {"no figure last, descending", gaps, SeriesColumn::MeanSpeed, true, {3, 1, 0, 2}},
      {"a failed run's text last", gaps, SeriesColumn::SeaState, false, {0, 1, 3, 2}},
      {"names, letter case aside", names, SeriesColumn::Run, false, {2, 1, 0}},
      {"names descending", names, SeriesColumn::Run, true, {0, 1, 2}},
      {"ties keep their order", ties, SeriesColumn::MeanSpeed, true, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SeriesOrder(c.rows, c.column, c.descending), c.order);
  }
}

// The CSV holds the table's columns with their units, text quoted where it must be, numbers in
// full without thousands separators, nothing where the table has no figure, and a failed run's
// message in place of its figures.
TEST(SeriesCsv, TheTablesColumnsWithUnitsAndTheRowsInTheOrderGiven) {
  SeriesRow fast = WithSpeed("Fast", 9.5);
  fast.Case = "Deep vee, \"light\"";
  fast.BoatFile = "VEE.BOT";
  fast.HullType = 2;
  fast.LengthFt = 24.5;
  fast.WeightLb = 12000;
  fast.SeaStateName = "Sinusoidal Sea";
  fast.WaveHeightFt = 2.5;
  fast.Heading = SeaHeading::Following;
  fast.DurationS = 19.95;
  fast.Steps = 1234567;
  const std::string csv = SeriesCsv({fast, Failed("Cut")}, {1, 0});
  EXPECT_EQ(
      csv,
      "Run,Case,Boat file,Hull type,Length (ft),Weight (lb),Sea state,Wave height (ft),"
      "Heading,Mean speed (kt),Duration (s),Steps,Heave sig. DA (ft),Pitch sig. DA (deg),"
      "A1/10 (g),Highest impact (g),VDV (m/s^1.75),To EU action value (min)\n"
      "Cut,Read beyond end of file: /runs/Cut.VRD,,,,,,,,,,,,,,,,\n"
      "Fast,\"Deep vee, \"\"light\"\"\",VEE.BOT,2,24.5,12000,Sinusoidal Sea,2.5,following,9.5,"
      "19.95,1234567,,,,,,\n");
}

}  // namespace
}  // namespace vrd
