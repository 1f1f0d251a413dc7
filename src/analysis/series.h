// A design series: one row of the runs table for every run of a folder (what the run is, and its
// figures over the whole run), each computed from one load of its run, the rows of a folder on
// worker threads with a per-user cache of rows whose files have not changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/stats.h"
#include "run/run.h"

namespace vrd {

enum class SeaHeading {
  Head,       // the boat runs into the waves
  Following,  // the waves come from astern
};

// A file a row was computed from, as it was then: the cache trusts a row only while every one of
// its files is still the same.
struct SourceStamp {
  std::filesystem::path Wanted;  // the name looked for (the letter case the run asks for)
  std::filesystem::path Found;   // the file that name resolved to (ResolvePath)
  bool Exists = false;           // a missing file (a .TXT not written) is part of the state too
  std::uintmax_t Size = 0;       // bytes
  std::int64_t ModifiedNs = 0;   // ns, the file's modification time on the file clock
};

// One row of the runs table.
struct SeriesRow {
  std::filesystem::path File;          // the run file, absolute
  std::string Name;                    // its file name without the extension
  bool Ok = false;                     // the run opened and its figures are in
  std::string Error;                   // when not Ok: why, one line naming the file
  std::vector<std::string> Messages;   // the load's and the statistics' messages, one line each
  std::optional<std::string> Case;     // first line of the case text; empty without a .TXT
  std::string BoatFile;                // the boat file the run names
  int HullType = 0;                    // the boat's HullType (3 prismatic, 7 and above spline)
  double LengthFt = 0;                 // ft, the hull's length
  double WeightLb = 0;                 // lb
  std::string SeaStateName;            // "Sinusoidal Sea" (SeaStateName)
  std::optional<double> WaveHeightFt;  // ft (a random sea's significant height); none when flat
  std::optional<SeaHeading> Heading;   // none in flat water
  double DurationS = 0;                // s, from the first step's time to the last's
  std::int64_t Steps = 0;              // steps in the history
  RunStats Stats;                      // over the whole run, without the list of impact peaks
  SpectralStats Spectral;              // the spectral figures of the whole run
  std::vector<SourceStamp> Sources;    // the files the row was computed from
  bool FromCache = false;              // read from the cache rather than computed
};

// "head" or "following".
const char* HeadingName(SeaHeading h);

// The row of a loaded run from its whole-run figures (WholeRunFigures of the same load): what the
// run is, and the figures (the impact peaks are dropped). Sources and Messages are left empty.
SeriesRow SeriesRowOf(const LoadedRun& run, RunFigures figures);

// The figures of a row as the figure table reads them (a copy: a few hundred bytes without the
// impact peaks).
FigureSource FiguresOf(const SeriesRow& row);

// Loads the run of `vrd` once (LoadRun with its series and course positions) and makes its row
// with the figures `vrdtool stats` gives of it, spectral ones included, with its sources and
// messages. A run that cannot be opened gives a row that is not Ok, with its one-line error; the
// only exception is LoadCancelled, when control.Cancel is set.
SeriesRow ComputeSeriesRow(const std::filesystem::path& vrd, const LoadControl& control = {});

struct SeriesOptions {
  // The cache folder (SeriesCacheDir); empty: no cache is read or written.
  std::filesystem::path CacheDir;
  std::size_t Threads = 0;  // runs analysed at once; 0: one per core
  // Set from any thread to stop: the runs being loaded stop at their next block of steps, no
  // further run is started, and ComputeSeries throws LoadCancelled.
  const std::atomic<bool>* Cancel = nullptr;
  // Called as each row is ready (cached or computed), with its index in `files`: from the worker
  // threads, one call at a time, in the order the rows finish.
  std::function<void(std::size_t index, const SeriesRow& row)> OnRow;
};

// The folder of a series as its rows name it: `folder` made absolute, without "." or ".." parts
// and without a trailing separator ("runs/" is the folder "runs").
std::filesystem::path SeriesFolder(const std::filesystem::path& folder);

// The rows of `files` (the order kept), each from the cache when its entry holds, else from one
// load of its run, written to the cache afterwards. At most Threads runs are loaded at once, so
// the memory is bounded by about that many times one run's. Blocks until every row is made: a
// window calls it from a thread of its own and shows the rows through OnRow.
std::vector<SeriesRow> ComputeSeries(const std::vector<std::filesystem::path>& files,
                                     const SeriesOptions& options);

// The column of the runs table, in the order the table shows them.
enum class SeriesColumn {
  Run,
  Case,
  BoatFile,
  HullType,
  Length,
  Weight,
  SeaState,
  WaveHeight,
  Heading,
  MeanSpeed,
  Duration,
  Steps,
  HeaveSignificant,
  PitchSignificant,
  A110,  // A1/10
  HighestImpact,
  Vdv,
  MinutesToAction,
};

struct SeriesColumnInfo {
  SeriesColumn Column;
  // Short, for a table's heading: "Heave sig. DA" (the significant double amplitude of the heave
  // cycles), "To EU action value" (the minutes of the ride until its VDV reaches 9.1 m/s^1.75).
  std::string Title;
  std::string Unit;  // "ft"; empty for text
  bool Numeric;      // sorted by SeriesNumber, aligned right
  // A figure of the statistics, shown with `Decimals` digits after the point; or else the cell
  // of a row that opened, as the table shows it, and a numeric cell's value (none for a text
  // column).
  const FigureInfo* Figure = nullptr;
  int Decimals = 0;
  std::string (*Text)(const SeriesRow& row) = nullptr;
  std::optional<double> (*Number)(const SeriesRow& row) = nullptr;
};

// Every column of the runs table, in order.
const std::vector<SeriesColumnInfo>& SeriesColumns();

// A cell as the table shows it: the figure with the table's decimals, "-" for an empty figure.
// A row that is not Ok shows its name under Run, its error under Case and nothing elsewhere.
std::string SeriesCellText(const SeriesRow& row, SeriesColumn column);

// A numeric cell's value for sorting (empty when the row has none, and for text columns).
std::optional<double> SeriesNumber(const SeriesRow& row, SeriesColumn column);

// Whether a cell comes before another in a table sorted by its column (`descending`: the larger
// first): a numeric column by the cells' numbers, a text column by their text with ASCII letters
// of either case alike (then by the bytes). A cell without a figure, or an empty one, comes after
// every cell with one, in either direction. Cells that tie are neither before the other.
bool CellBefore(const std::optional<double>& x, const std::string& xText,
                const std::optional<double>& y, const std::string& yText, bool numeric,
                bool descending);

// Whether row `a` comes before row `b` in the table sorted by `column`: CellBefore of their
// numbers (SeriesNumber) or of their texts (a row that could not be opened has none but under
// Run and Case).
bool SeriesRowBefore(const SeriesRow& a, const SeriesRow& b, SeriesColumn column, bool descending);

// The indices of `rows` in the order of the table sorted by `column`: by SeriesRowBefore, rows
// that tie in the order they have in `rows` (the runs' name order).
std::vector<std::size_t> SeriesOrder(const std::vector<SeriesRow>& rows, SeriesColumn column,
                                     bool descending);

// The runs table as CSV: a header of the columns' titles with their units ("Length (ft)"), then
// a line for each of `rows` in the order `order` gives: text as the table shows it, numbers in
// their shortest text (no thousands separators, a point for the decimals, whatever the locale),
// an empty field where there is no figure or text (flat water has no heading). A run that could
// not be opened has its name, its error under Case and empty fields elsewhere. Lines end in "\n".
std::string SeriesCsv(const std::vector<SeriesRow>& rows, const std::vector<std::size_t>& order);

}  // namespace vrd
