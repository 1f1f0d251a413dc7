// The runs window's side of the viewer; see runs_table.h.
#include "viewer/runs_table.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/series_cache.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/regular_file.h"
#include "run/run.h"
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

// A row has come once it has its figures or the reason it has none.
bool Came(const SeriesRow& row) {
  return row.Ok || !row.Error.empty();
}

void ShowProgress(App& app) {
  const std::size_t total = app.SeriesRows.size();
  app.P.Runs().SetProgress(app.SeriesShown, total, SeriesProgressText(app.SeriesShown, total));
}

// On the user's thread once the worker has ended: the last rows, then the bar goes. A failure
// beyond any one run (memory that ran out) is written into the rows that never came, and raised
// for the command around this to show.
void FinishSeries(App& app, const std::shared_ptr<SeriesJob>& job) {
  PollSeries(app);
  app.Series.reset();
  if (job->Error) {
    std::string why = "not computed";
    try {
      std::rethrow_exception(job->Error);
    } catch (const std::exception& e) {
      why = MessageLine(std::string("not computed: ") + e.what());
    } catch (...) {
    }
    for (std::size_t i = 0; i < app.SeriesRows.size(); ++i) {
      SeriesRow& row = app.SeriesRows[i];
      if (!Came(row)) {
        row.Error = why;
        app.P.Runs().SetRow(i, row);
      }
    }
  }
  app.SeriesShown = app.SeriesRows.size();
  ShowProgress(app);
  if (job->Error) {
    std::rethrow_exception(job->Error);
  }
}

// Writes `text` to `file` whole: into a file beside it first, renamed onto it once complete, so
// that a failure leaves no part of a table behind (and an older file as it was). False, with the
// reason in `why`, when it could not be written.
bool WriteWhole(const fs::path& file, const std::string& text, std::string& why) {
  fs::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(part, ignored);
      why = "cannot write " + part.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
    why = ec.message();
    return false;
  }
  return true;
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

void ShowFolderRuns(App& app, const std::string& folder) {
  const fs::path dir = FolderPath(folder);
  // Listed first: a name that is no folder leaves the window and its table as they were.
  std::vector<fs::path> files = RunFilesIn(dir);
  CancelSeries(app);
  auto job = std::make_shared<SeriesJob>();
  job->Files = std::move(files);
  app.SeriesFolder = dir.string();
  app.SeriesRows.assign(job->Files.size(), SeriesRow{});
  for (std::size_t i = 0; i < job->Files.size(); ++i) {
    app.SeriesRows[i].File = job->Files[i];
    app.SeriesRows[i].Name = job->Files[i].stem().string();
  }
  app.SeriesShown = 0;
  app.P.Runs().ShowFolder(app.SeriesFolder, job->Files);
  ShowProgress(app);
  if (job->Files.empty()) {
    return;  // nothing to compute
  }
  app.Series = job;
  SeriesOptions options;
  if (app.SeriesCache) {
    options.CacheDir = DefaultSeriesCacheDir();
  }
  options.Cancel = &job->Cancel;
  // From the worker threads: each row waits in the job until the job timer takes it.
  options.OnRow = [job = job.get()](std::size_t index, const SeriesRow& row) {
    const std::lock_guard lock(job->Lock);
    job->Ready.emplace_back(index, row);
  };
  app.P.JobTimer().Start(kJobPollMs);
  app.P.Jobs().Run(
      [job, options = std::move(options)] {
        try {
          ComputeSeries(job->Files, options);
        } catch (const LoadCancelled&) {
          // Closed, another folder, or Quit: nothing more is wanted of it.
        } catch (...) {
          job->Error = std::current_exception();
        }
      },
      [&app, job] {
        if (app.Series != job) {
          return;  // cancelled: none of its rows is shown any more
        }
        RunCommand(app, "SeriesDone", [&app, &job] { FinishSeries(app, job); });
      });
}

bool PollSeries(App& app) {
  if (!app.Series) {
    return false;
  }
  std::vector<std::pair<std::size_t, SeriesRow>> ready;
  {
    const std::lock_guard lock(app.Series->Lock);
    ready.swap(app.Series->Ready);
  }
  if (ready.empty()) {
    return true;
  }
  for (auto& [index, row] : ready) {
    app.SeriesRows.at(index) = std::move(row);
    app.P.Runs().SetRow(index, app.SeriesRows[index]);
    ++app.SeriesShown;
  }
  ShowProgress(app);
  return true;
}

void CancelSeries(App& app) {
  if (app.Series) {
    app.Series->Cancel.store(true);
    app.Series.reset();
  }
}

void RunsClosed(App& app) {
  CancelSeries(app);
  app.SeriesRows.clear();
  app.SeriesRows.shrink_to_fit();
  app.SeriesShown = 0;
  app.SeriesFolder.clear();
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
  if (app.SeriesFolder.empty()) {
    return;  // no table shown
  }
  if (app.Series) {
    app.P.ShowMessage(kSeriesStillComputing);
    return;
  }
  const fs::path folder(app.SeriesFolder);
  const std::string name = folder.filename().empty() ? "runs" : folder.filename().string();
  const auto chosen = app.P.AskCsvFile((folder / (name + "-runs.csv")).string());
  if (!chosen) {
    return;
  }
  std::vector<std::size_t> order;
  if (const auto sort = app.P.Runs().Sort()) {
    order = SeriesOrder(app.SeriesRows, sort->Column, sort->Descending);
  } else {
    for (std::size_t i = 0; i < app.SeriesRows.size(); ++i) {
      order.push_back(i);
    }
  }
  std::string why;
  if (!WriteWhole(fs::path(*chosen), SeriesCsv(app.SeriesRows, order), why)) {
    app.P.ShowMessage("The table could not be saved to " + FullPath(*chosen) + ": " + why);
  }
}

}  // namespace vrd
