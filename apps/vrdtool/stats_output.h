// The figures of runs as `vrdtool stats` computes them, for the commands that print them beside
// their own output (compare): the runs computed at once, their messages on stderr.
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"

namespace vrd::tool {

// The figures of the runs `files` (.VRD or .PTS) over the steps whose time lies in [from, to]
// (FiguresOfRunFiles; with `spectral` their spectral figures too): each run's messages on stderr
// afterwards in the order of the runs, and the first failure raised after them.
std::vector<RunFigures> FiguresOfRuns(const std::vector<std::string>& files, double from, double to,
                                      bool spectral);

}  // namespace vrd::tool
