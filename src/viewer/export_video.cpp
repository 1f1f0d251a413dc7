// File > Export Video...; see export_video.h.
#include "viewer/export_video.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "core/parallel.h"
#include "core/text.h"
#include "viewer/multiplier.h"

namespace vrd {

namespace {

std::string LowerExtension(const std::filesystem::path& p) {
  return Lower(p.extension().string());
}

bool Running(const App& app) {
  return app.Export && !app.Export->Finished.load();
}

// The name an export is offered under: the run's, or for runs compared the first's with
// "-compare".
std::string ExportedName(const App& app) {
  return app.Comparing() ? app.Shown.Runs.front()->Name + "-compare" : app.Run->Name;
}

// What the last export's file name was offered for: the run, or the runs compared.
std::string ExportedKey(const App& app) {
  std::string key;
  for (const auto& run : app.Shown.Runs) {
    key += run->Base + "\n";
  }
  return key;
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
    out = std::filesystem::path(app.Run->Base).parent_path() / out;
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
      const auto jt = static_cast<std::size_t>(app.State.CurrentJT);
      if (jt < app.Times().size()) {
        o.From = app.Times()[jt];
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
    o.Caption = app.Run->Name;
  }
  return r;
}

void ExportVideo(App& app) {
  ExportRangeVideo(app, std::nullopt);
}

void ExportRangeVideo(App& app, std::optional<std::pair<double, double>> range) {
  if (!app.Run) {
    app.P.ShowMessage(kExportNoRun);
    return;
  }
  if (Running(app)) {
    app.P.ShowMessage(kExportBusy);
    return;
  }
  platform::ExportChoice initial = app.LastExport;
  initial.Multiplier = Trim(MultiplierText(app.State.TimeMultiplier));
  // What is exported: the run, or the runs compared stacked (named after the first).
  const std::string shown = ExportedName(app);
  initial.Panels = app.Shown.Size();
  if (initial.File.empty() || app.LastExportRun != ExportedKey(app)) {
    initial.File = shown + (initial.Format == "png" ? std::string("_frames")
                                                    : std::string(".") + initial.Format);
  }
  // The range the plots show is offered while they show this run.
  initial.PlotsView = app.PlotsShown && app.P.Plots().Visible() ? app.StatsRange : std::nullopt;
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
  app.LastExport = *choice;
  app.LastExportRun = ExportedKey(app);
  const ExportRequest request = ReadExportChoice(app, *choice);
  if (!request.Error.empty()) {
    app.P.ShowMessage(request.Error);
    return;
  }

  app.Export.reset();
  app.Export = std::make_unique<ExportJob>();
  ExportJob& job = *app.Export;
  job.Target = request.Options.Out.string();
  job.Format = request.Options.Format;
  // The worker only reads the runs (which it holds, so that opening others meanwhile leaves them
  // in place) and writes the job's own fields.
  job.Worker = std::thread(
      [&job, runs = app.Shown.Runs, options = request.Options, exporter = app.P.Exporter()] {
        RunInBackground();
        try {
          std::vector<const LoadedRun*> stacked;
          stacked.reserve(runs.size());
          for (const auto& run : runs) {
            stacked.push_back(run.get());
          }
          job.Result = exporter(
              stacked, options, &job.Cancel,
              [&job](std::int64_t done, std::int64_t total) {
                job.Total.store(total);
                job.Done.store(done);
              },
              job.Log);
        } catch (const ExportCancelled&) {
          job.Cancelled = true;
        } catch (const std::exception& e) {
          job.Error = e.what();
        }
        job.Finished.store(true);
      });
  auto& progress = app.P.Progress();
  progress.onCancel = [&app] {
    if (app.Export) {
      app.Export->Cancel.store(true);
    }
  };
  progress.Show("Exporting " + job.Target);
  progress.SetProgress(0, 0, "Starting...");
  app.P.ExportTimer().Start(kExportPollMs);
}

void PollExport(App& app) {
  if (!app.Export) {
    app.P.ExportTimer().Stop();
    return;
  }
  ExportJob& job = *app.Export;
  const std::int64_t total = job.Total.load();
  const std::int64_t done = job.Done.load();
  if (!job.Finished.load()) {
    app.P.Progress().SetProgress(done, total, ExportProgressText(job.Format, done, total));
    return;
  }
  job.Worker.join();
  app.P.ExportTimer().Stop();
  app.P.Progress().Hide();
  const std::unique_ptr<ExportJob> finished = std::move(app.Export);
  if (finished->Cancelled) {
    return;  // the user asked for it; nothing was written
  }
  if (!finished->Error.empty()) {
    app.P.ShowMessage("Export failed, nothing written: " + finished->Error);
    return;
  }
  const std::int64_t frames = finished->Result.Frames;
  std::string text = "Exported " + GroupThousands(static_cast<std::uint64_t>(frames)) +
                     (frames == 1 ? " frame to " : " frames to ") +
                     finished->Result.Out.string();
  if (!finished->Result.Note.empty()) {
    text += "\n" + finished->Result.Note;
  }
  // The first few messages the frames raised (a damaged step), as the playback would show them.
  const std::size_t shown = std::min<std::size_t>(finished->Log.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    text += "\n" + finished->Log[i];
  }
  if (finished->Log.size() > shown) {
    text += "\n... and " + GroupThousands(finished->Log.size() - shown) + " more messages";
  }
  app.P.ShowMessage(text);
}

}  // namespace vrd
