// File > Export Video...; see export_video.h.
#include "viewer/export_video.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/text.h"
#include "viewer/multiplier.h"
#include "viewer/run_command.h"

namespace vrd {

namespace {

std::string LowerExtension(const std::filesystem::path& p) {
  return Lower(p.extension().string());
}

// The name an export is offered under: the run's, or for runs compared the first's with
// "-compare".
std::string ExportedName(const App& app) {
  return app.Shown.Comparing() ? app.Shown.Stack.Runs.front()->Name + "-compare"
                               : app.Shown.Run()->Name;
}

// What the last export's file name was offered for: the run, or the runs compared.
std::string ExportedKey(const App& app) {
  std::string key;
  for (const auto& run : app.Shown.Stack.Runs) {
    key += run->Base + "\n";
  }
  return key;
}

// The end of an export: the progress window goes and a message says how it went.
void FinishExport(App& app, const ExportOutcome& outcome) {
  app.P.Progress().Hide();
  const std::int64_t frames = outcome.Result.Frames;
  std::string text = "Exported " + GroupThousands(static_cast<std::uint64_t>(frames)) +
                     (frames == 1 ? " frame to " : " frames to ") + outcome.Result.Out.string();
  if (!outcome.Result.Note.empty()) {
    text += "\n" + outcome.Result.Note;
  }
  // The first few messages the frames raised (a damaged step), as the playback would show them.
  const std::size_t shown = std::min<std::size_t>(outcome.Log.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    text += "\n" + outcome.Log[i];
  }
  if (outcome.Log.size() > shown) {
    text += "\n... and " + GroupThousands(outcome.Log.size() - shown) + " more messages";
  }
  app.P.ShowMessage(text);
}

}  // namespace

ExportRequest ReadExportChoice(const App& app, const platform::ExportChoice& choice) {
  ExportRequest r;
  ExportOptions& o = r.Options;
  const auto format = FormatFromName(choice.Format);
  if (!format) {
    r.Error = "Choose a format: MP4, WebM, GIF or PNG pictures.";
    return r;
  }
  o.Format = *format;
  const auto fps = ParseDecimal(Trim(choice.Fps));
  if (!fps || !(*fps > 0.0) || *fps > 1000.0) {
    r.Error = "Frames per second: a number greater than 0 and at most 1000, such as 25.";
    return r;
  }
  o.Fps = *fps;
  const auto multiplier = ParseMultiplier(choice.Multiplier);
  if (!multiplier || !MultiplierInRange(*multiplier)) {
    r.Error = std::string("Time multiplier: ") + kMultiplierAllowed + ".";
    return r;
  }
  o.Multiplier = *multiplier;
  if (choice.Scale < 1 || choice.Scale > kMaxExportScale) {
    r.Error = "Scale: a whole number from 1 to " + std::to_string(kMaxExportScale) + ".";
    return r;
  }
  o.Scale = choice.Scale;
  const std::string file = Trim(choice.File);
  if (file.empty()) {
    r.Error = "Give the name of the file to write.";
    return r;
  }
  std::filesystem::path out(file);
  if (out.is_relative()) {
    // Beside the run, like its other files.
    out = std::filesystem::path(app.Shown.Run()->Base).parent_path() / out;
  }
  // The format chosen wins over a name that says another: "boat" becomes "boat.mp4".
  if (o.Format != ExportFormat::Png) {
    const std::string ext = std::string(".") + FormatName(o.Format);
    if (LowerExtension(out) != ext) {
      out += ext;
    }
  }
  o.Out = out;
  switch (choice.Range) {
    case platform::ExportRange::WholeRun:
      break;
    case platform::ExportRange::FromCurrentStep: {
      const auto jt = static_cast<std::size_t>(app.Steps.CurrentJT);
      if (jt < app.Shown.Times().size()) {
        o.From = app.Shown.Times()[jt];
      }
      break;
    }
    case platform::ExportRange::PlotsView:
      if (!choice.PlotsView) {
        r.Error = "The plots show no range: open them (Plots) or choose another range.";
        return r;
      }
      o.From = choice.PlotsView->first;
      o.To = choice.PlotsView->second;
      break;
    case platform::ExportRange::Times: {
      const auto from = ParseDecimal(Trim(choice.From));
      const auto to = ParseDecimal(Trim(choice.To));
      if (!from || !to || !std::isfinite(*from) || !std::isfinite(*to) || !(*from < *to)) {
        r.Error =
            "Time range: two times in seconds, the first less than the second, such as "
            "10 and 20.";
        return r;
      }
      o.From = *from;
      o.To = *to;
      break;
    }
  }
  if (choice.Caption) {
    o.Caption = app.Shown.Run()->Name;
  }
  return r;
}

void ExportVideo(App& app) {
  ExportRangeVideo(app, std::nullopt);
}

void ExportRangeVideo(App& app, std::optional<std::pair<double, double>> range) {
  if (!app.Shown.Any()) {
    app.P.ShowMessage(kExportNoRun);
    return;
  }
  if (app.Export.Job.Running()) {
    app.P.ShowMessage(kExportBusy);
    return;
  }
  ExportState& e = app.Export;
  platform::ExportChoice initial = e.LastChoice;
  initial.Multiplier = Trim(MultiplierText(app.Video.TimeMultiplier));
  // What is exported: the run, or the runs compared stacked (named after the first).
  const std::string shown = ExportedName(app);
  initial.Panels = app.Shown.Stack.Size();
  if (initial.File.empty() || e.LastRuns != ExportedKey(app)) {
    initial.File = shown + (initial.Format == "png" ? std::string("_frames")
                                                    : std::string(".") + initial.Format);
  }
  // The range the plots show is offered while they show these runs.
  initial.PlotsView =
      app.Plots.Shown && app.P.Plots().Visible() ? app.Plots.StatsRange : std::nullopt;
  if (range) {
    // Asked for from the plots: that range, as times the user can still change.
    initial.Range = platform::ExportRange::Times;
    initial.From = FormatFixed(range->first, 0, 3);
    initial.To = FormatFixed(range->second, 0, 3);
  } else if (initial.Range == platform::ExportRange::PlotsView && !initial.PlotsView) {
    initial.Range = platform::ExportRange::WholeRun;
  }
  const auto choice = app.P.AskExport(initial);
  if (!choice) {
    return;
  }
  e.LastChoice = *choice;
  e.LastRuns = ExportedKey(app);
  const ExportRequest request = ReadExportChoice(app, *choice);
  if (!request.Error.empty()) {
    app.P.ShowMessage(request.Error);
    return;
  }
  e.Format = request.Options.Format;
  auto& progress = app.P.Progress();
  progress.onCancel = [&app] { CancelExport(app); };
  progress.Show("Exporting " + request.Options.Out.string());
  progress.SetProgress(0, 0, "Starting...");
  // The work only reads the runs (which it holds, so that opening others meanwhile leaves them in
  // place).
  e.Job.Start(
      app.P.Jobs(),
      [runs = app.Shown.Stack.Runs, options = request.Options,
       exporter = app.Tools.Exporter](JobContext<ExportProgress>& job) {
        std::vector<const LoadedRun*> stacked;
        stacked.reserve(runs.size());
        for (const auto& run : runs) {
          stacked.push_back(run.get());
        }
        if (!exporter) {
          throw ExportError("this platform draws no pictures");
        }
        ExportOutcome outcome;
        try {
          outcome.Result = exporter(
              stacked, options, &job.Cancel(),
              [&job](std::int64_t done, std::int64_t total) {
                job.Tell(ExportProgress{done, total}, /*latestOnly=*/true);
              },
              outcome.Log);
        } catch (const ExportCancelled&) {
          throw Cancelled();  // the user asked for it; nothing was written
        }
        return outcome;
      },
      [&app](std::vector<ExportProgress>& news) {
        const ExportProgress& p = news.back();
        app.P.Progress().SetProgress(p.Done, p.Total,
                                     ExportProgressText(app.Export.Format, p.Done, p.Total));
      },
      [&app](ExportOutcome& outcome) {
        RunCommand(app, "ExportDone", [&] { FinishExport(app, outcome); });
      },
      [&app](std::exception_ptr error) {
        app.P.Progress().Hide();
        RunCommand(app, "ExportDone", [&] {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& failure) {
            app.P.ShowMessage(std::string("Export failed, nothing written: ") + failure.what());
          }
        });
      });
}

void CancelExport(App& app) {
  if (app.Export.Job.Running()) {
    app.Export.Job.Cancel();
    app.P.Progress().Hide();
  }
}

}  // namespace vrd
