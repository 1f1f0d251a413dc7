// File > Open Folder... and the runs window: the runs of a folder listed at once, their rows (what
// each run is, and its figures over the whole run) computed on a job and shown as they come, a
// run opened from its row, and the table saved as CSV.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "viewer/app.h"

namespace vrd {

// Said when the table is to be saved before every row has come.
inline constexpr const char* kSeriesStillComputing =
    "The runs' figures are still being computed: save the table once every row has come.";

// File > Open Folder...: asks for a folder, then shows its runs (ShowFolderRuns). Cancel leaves
// everything as it was.
void OpenFolder(App& app);
// Shows the runs window for `folder`: a row for every run file in it (.VRD in any letter case, in
// name order) at once, each filled when a worker has computed it (from the cache when the run's
// files are unchanged, unless app.Table.Cache is off). A folder shown before stops being
// computed. A name that is no folder (or cannot be listed) raises InOutError naming it, and the
// window stays as it was.
void ShowFolderRuns(App& app, const std::string& folder);
// Stops the runs table under way: the worker stops at its next block of steps, starts no further
// run, and none of its rows is shown any more.
void CancelRunsTable(App& app);
// The user closed the runs window: the table under way stops and its rows go.
void RunsClosed(App& app);
// A double click or Enter on a row: its run opens as File > Open opens a file; the runs window
// stays.
void OpenListedRun(App& app, const std::string& file);
// Said when "Compare" is asked for with too few or too many runs selected.
inline constexpr const char* kCompareCount =
    "Select two to eight runs in the table (Ctrl+click or Shift+click), then Compare.";
// "Compare": the runs of the rows selected (in the order shown; the first is the base) open
// together and are shown compared (OpenChosenRuns); the runs window stays. Two to eight runs.
void CompareListedRuns(App& app, const std::vector<std::string>& files);
// "Save CSV...": asks for a file and writes the table there (SeriesCsv: every row, in the order
// the window shows them), whole or not at all. Before every row has come it says so instead.
void SaveSeriesCsv(App& app);
// The progress bar's text: "3 of 12 runs".
std::string SeriesProgressText(std::size_t done, std::size_t total);

// The columns of the runs table, with their units on a line of their own.
std::vector<platform::RunsColumn> RunsColumns();
// A row of the runs table as the window shows it: before it has come its name and
// "computing..."; then its figures, or its message in place of them.
platform::RunsRow RunsRowOf(const SeriesRow& row, bool came);

}  // namespace vrd
