// The statistics of runs as `vrdtool stats` prints them, for the commands that print the same
// object beside other things (series, compare): built by the code of `vrdtool stats` itself
// (commands/stats.cpp), so that the shapes never drift apart.
#pragma once

#include <string>
#include <vector>

#include "analysis/stats.h"
#include "common.h"

namespace vrd::tool {

// The JSON object `vrdtool stats RUN --json` prints for the statistics `r`, without the spectral
// figures that it prints after them (under "spectral", from a pass and a wave of their own).
Json StatsObject(const RunStats& r);

// The statistics of the runs `files` (.VRD or .PTS) over the steps whose time lies in
// [from, to], as `vrdtool stats` computes them (without the spectral figures): all at once on the
// cores, each run's messages on stderr afterwards in the order of the runs, and the first failure
// raised after them.
std::vector<RunStats> StatsOfRuns(const std::vector<std::string>& files, double from, double to);

// Appends the leaves of a statistics object (or of any object of objects) to `fields` as
// `vrdtool stats --csv` writes them (numbers in their shortest text, null as an empty field),
// and their column names ("group_key") to `header` when it is given.
void AppendStatsCsv(const Json& stats, std::vector<std::string>* header,
                    std::vector<std::string>& fields);

// `s` as a CSV field: quoted (with its quotes doubled) when it holds a comma, a quote or a line
// end.
std::string CsvText(const std::string& s);

}  // namespace vrd::tool
