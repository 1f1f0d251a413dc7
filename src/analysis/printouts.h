// What `vrdtool stats` and `vrdtool series` print, as text: the figures of runs as a table, CSV
// or JSON, and the rows of a series as a table, CSV or JSON. vrdtool and `python3 -m vrdview2`
// print these same texts.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "analysis/figures.h"
#include "analysis/series.h"

namespace vrd {

// The figures of the run `file` as a table: a heading per group, a unit on every line, the
// values aligned after the longest label, the note on the spectral periods at the end.
std::string StatsTableText(const std::string& file, const RunFigures& r);

// The figures of the runs `files` as CSV: a header line, then one line per run (its file, the
// range's first and last time and steps, every figure).
std::string StatsCsvText(const std::vector<std::string>& files, std::span<const RunFigures> runs);

// The figures of runs as JSON indented by 2: one object for one run, an array for several.
std::string StatsJsonText(std::span<const RunFigures> runs);

// The rows of the series of `folder` as a table: a header with the units, one line per run,
// numbers aligned right; a run that could not be opened has its error after its name.
std::string SeriesTableText(const std::filesystem::path& folder,
                            const std::vector<SeriesRow>& rows);

// The rows as CSV: SeriesCsvHeader, then SeriesCsvFields of each row.
std::string SeriesCsvText(const std::vector<SeriesRow>& rows);

// The rows as one JSON object indented by 2: {"folder", "runs": [SeriesRowJson of each]}, bytes
// that are not UTF-8 (names from the file system and the run files) replaced rather than refused.
std::string SeriesJsonText(const std::filesystem::path& folder, const std::vector<SeriesRow>& rows);

}  // namespace vrd
