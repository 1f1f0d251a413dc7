// The runs window's side of the viewer; see runs_table.h.
#include "viewer/runs_table.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/series_cache.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/regular_file.h"
#include "core/whole_file.h"
#include "run/run.h"
#include "run/stack.h"
#include "viewer/open.h"
#include "viewer/run_command.h"

namespace vrd {

namespace fs = std::filesystem;

namespace {

// `folder` as an absolute path without "." or ".." parts nor a separator at its end.
fs::path FolderPath(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(folder), ec);
  p = (ec ? fs::path(folder) : p).lexically_normal();
  if (p.filename().empty() && p.has_parent_path() && p != p.root_path()) {
    p = p.parent_path();  // "runs/" is the folder "runs"
  }
  return p;
}

void ShowProgress(App& app) {
  const std::size_t total = app.Table.Rows.size();
  app.P.Runs().SetProgress(app.Table.Done, total, SeriesProgressText(app.Table.Done, total));
}

// The rows made since the last news, into the window.
void TakeRows(App& app, std::vector<RunsTableState::Row>& rows) {
  RunsTableState& t = app.Table;
  for (RunsTableState::Row& row : rows) {
    t.Rows.at(row.Index) = std::move(row.Value);
    if (!t.Came[row.Index]) {
      t.Came[row.Index] = true;
      ++t.Done;
    }
    app.P.Runs().SetRow(row.Index, RunsRowOf(t.Rows[row.Index], true));
  }
  ShowProgress(app);
}

// A failure beyond any one run (memory that ran out) is written into the rows that never came,
// and raised for the command around this to show.
void FailRows(App& app, std::exception_ptr error) {
  std::string why = "not computed";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    why = MessageLine(std::string("not computed: ") + e.what());
  } catch (...) {
  }
  RunsTableState& t = app.Table;
  for (std::size_t i = 0; i < t.Rows.size(); ++i) {
    if (!t.Came[i]) {
      t.Rows[i].Error = why;
      app.P.Runs().SetRow(i, RunsRowOf(t.Rows[i], true));
    }
  }
  t.Came.assign(t.Rows.size(), true);
  t.Done = t.Rows.size();
  ShowProgress(app);
  std::rethrow_exception(error);
}

}  // namespace

std::string SeriesProgressText(std::size_t done, std::size_t total) {
  return GroupThousands(done) + " of " + GroupThousands(total) + (total == 1 ? " run" : " runs");
}

void OpenFolder(App& app) {
  const auto chosen = app.P.AskFolder();
  if (!chosen) {
    return;
  }
  ShowFolderRuns(app, *chosen);
}

std::vector<platform::RunsColumn> RunsColumns() {
  std::vector<platform::RunsColumn> columns;
  for (const SeriesColumnInfo& c : SeriesColumns()) {
    // The unit on a line of its own: a column of figures is then as narrow as its figures, and
    // the eighteen columns of a run fit a wide screen.
    columns.push_back({c.Unit.empty() ? c.Title : c.Title + "\n(" + c.Unit + ")", c.Numeric});
  }
  return columns;
}

platform::RunsRow RunsRowOf(const SeriesRow& row, bool came) {
  platform::RunsRow r;
  r.File = row.File.string();
  r.Came = came;
  r.Ok = row.Ok;
  r.Tip = row.File.string();
  for (const std::string& m : row.Messages) {
    r.Tip += "\n" + m;
  }
  for (const SeriesColumnInfo& c : SeriesColumns()) {
    if (!came) {
      r.Cells.push_back(c.Column == SeriesColumn::Run    ? row.Name
                        : c.Column == SeriesColumn::Case ? "computing\u2026"
                                                         : std::string());
      r.Numbers.emplace_back();
      continue;
    }
    r.Cells.push_back(SeriesCellText(row, c.Column));
    r.Numbers.push_back(SeriesNumber(row, c.Column));
  }
  return r;
}

void ShowFolderRuns(App& app, const std::string& folder) {
  const fs::path dir = FolderPath(folder);
  // Listed first: a name that is no folder leaves the window and its table as they were.
  std::vector<fs::path> files = RunFilesIn(dir);
  CancelRunsTable(app);
  RunsTableState& t = app.Table;
  t.Folder = dir.string();
  t.Rows.assign(files.size(), SeriesRow{});
  t.Came.assign(files.size(), false);
  t.Done = 0;
  std::vector<platform::RunsRow> shown;
  for (std::size_t i = 0; i < files.size(); ++i) {
    t.Rows[i].File = files[i];
    t.Rows[i].Name = files[i].stem().string();
    shown.push_back(RunsRowOf(t.Rows[i], false));
  }
  app.P.Runs().ShowFolder(t.Folder, RunsColumns(), shown);
  ShowProgress(app);
  if (files.empty()) {
    return;  // nothing to compute
  }
  const fs::path cacheDir = t.Cache ? DefaultSeriesCacheDir() : fs::path();
  t.Job.Start(
      app.P.Jobs(),
      [files = std::move(files), cacheDir](JobContext<RunsTableState::Row>& job) {
        SeriesOptions options;
        options.CacheDir = cacheDir;
        options.Cancel = &job.Cancel();
        // From the worker threads: each row goes to the window as it is made.
        options.OnRow = [&job](std::size_t index, const SeriesRow& row) {
          job.Tell(RunsTableState::Row{index, row});
        };
        ComputeSeries(files, options);
        return true;
      },
      [&app](std::vector<RunsTableState::Row>& rows) {
        RunCommand(app, "SeriesRows", [&] { TakeRows(app, rows); });
      },
      [&app](bool&) {
        app.Table.Done = app.Table.Rows.size();
        ShowProgress(app);
      },
      [&app](std::exception_ptr error) {
        RunCommand(app, "SeriesDone", [&] { FailRows(app, error); });
      });
}

void CancelRunsTable(App& app) {
  app.Table.Job.Cancel();
}

void RunsClosed(App& app) {
  CancelRunsTable(app);
  app.Table.Rows.clear();
  app.Table.Rows.shrink_to_fit();
  app.Table.Came.clear();
  app.Table.Done = 0;
  app.Table.Folder.clear();
}

void OpenListedRun(App& app, const std::string& file) {
  OpenRunFile(app, file);
}

void CompareListedRuns(App& app, const std::vector<std::string>& files) {
  if (files.size() < 2 || files.size() > kMostCompared) {
    app.P.ShowMessage(kCompareCount);
    return;
  }
  for (const std::string& file : files) {
    if (!IsRunFileName(file)) {
      app.messages.Report(kNotRunFile, FullPath(file) + "\n" + kNotRunFile);
      return;
    }
  }
  OpenChosenRuns(app, files);
}

void SaveSeriesCsv(App& app) {
  const RunsTableState& t = app.Table;
  if (t.Folder.empty()) {
    return;  // no table shown
  }
  if (t.Job.Running()) {
    app.P.ShowMessage(kSeriesStillComputing);
    return;
  }
  const fs::path folder(t.Folder);
  const std::string name = folder.filename().empty() ? "runs" : folder.filename().string();
  const auto chosen = app.P.AskCsvFile((folder / (name + "-runs.csv")).string());
  if (!chosen) {
    return;
  }
  std::vector<std::size_t> order;
  const auto sort = app.P.Runs().Sort();
  if (sort && sort->Column < SeriesColumns().size()) {
    order = SeriesOrder(t.Rows, SeriesColumns()[sort->Column].Column, sort->Descending);
  } else {
    for (std::size_t i = 0; i < t.Rows.size(); ++i) {
      order.push_back(i);
    }
  }
  if (const auto why = WriteFileWhole(fs::path(*chosen), SeriesCsv(t.Rows, order))) {
    app.P.ShowMessage("The table could not be saved to " + FullPath(*chosen) + ": " + *why);
  }
}

}  // namespace vrd
