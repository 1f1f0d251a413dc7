// The main window's commands; see commands.h.
#include "viewer/commands.h"

#include <cmath>
#include <iostream>
#include <new>

#include "core/errors.h"
#include "core/numbers.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::Cursor;

void RunCommand(App& app, std::string_view origin, const std::function<void()>& body) {
  CommandScope command(app.messages);
  try {
    body();
    return;
  } catch (const std::bad_alloc&) {
    app.P.ShowMessage("Out of memory");
  } catch (const std::logic_error& e) {
    // Not an answer to a bad file but a fault of our own (an index out of range, an invalid
    // argument): logged every time with where it happened, shown once, so that a fault in a
    // timer tick cannot flood the screen.
    std::cerr << "vrdview2: internal error in " << origin << ": " << e.what() << std::endl;
    const std::string text = std::string("Internal error: ") + e.what();
    if (app.InternalErrorsShown.insert(text).second) {
      app.P.ShowMessage(text);
    }
  } catch (const std::exception& e) {
    // InOutError, FloatError and RunError carry the text the user sees; so does a failure of
    // the system (a file system error).
    app.P.ShowMessage(e.what());
  }
  // An error in a playback tick would come back at every tick: the playback stops with it.
  StopPlayback(app);
  app.P.SetCursor(Cursor::Normal);
}

void ConnectCommands(App& app) {
  auto& main = app.P.Main();
  main.onCommand = [&app](const std::string& objectName) {
    for (const MenuCommand& c : kMenuCommands) {
      if (c.ObjectName == objectName) {
        RunCommand(app, c.ObjectName, [&app, &c] { c.Run(app); });
        return;
      }
    }
  };
  main.onTimeBarScroll = [&app](int pos) {
    RunCommand(app, "TimeBar", [&app, pos] { SeekToStep(app, pos); });
  };
  app.P.Video().onClose = [&app] { RunCommand(app, "VideoClosed", [&app] { VideoClosed(app); }); };
  app.P.Video().onResized = [&app] {
    RunCommand(app, "VideoResized", [&app] { VideoResized(app); });
  };
  app.P.Plots().onClose = [&app] { RunCommand(app, "PlotsClosed", [&app] { PlotsClosed(app); }); };
  app.P.Plots().onSeekTime = [&app](double t) {
    RunCommand(app, "PlotSeek", [&app, t] { SeekToTime(app, t); });
  };
  app.P.Plots().onViewChanged = [&app](double t0, double t1) {
    RunCommand(app, "PlotView", [&app, t0, t1] { ShowRangeStats(app, t0, t1); });
  };
  app.P.Plots().onSeekStep = [&app](std::int64_t jt) {
    RunCommand(app, "ImpactSeek", [&app, jt] { SeekToImpact(app, jt); });
  };
  // A recent run chosen, or a file dropped on either window, opens as File > Open would.
  const auto openFile = [&app](const std::string& path) {
    RunCommand(app, "OpenRunFile", [&app, &path] { OpenRunFile(app, path); });
  };
  main.onOpenFile = openFile;
  app.P.Video().onOpenFile = openFile;
  main.onRecentMenuShown = [&app] {
    RunCommand(app, "ShowRecentRuns", [&app] { ShowRecentRuns(app); });
  };
  ShowRecentRuns(app);
  app.P.PlaybackTimer().onTimeout = [&app] {
    RunCommand(app, "PlaybackTick", [&app] { PlaybackTick(app); });
  };
  app.P.ExportTimer().onTimeout = [&app] {
    RunCommand(app, "ExportTick", [&app] { PollExport(app); });
  };
}

std::optional<float> ParseMultiplier(std::string_view text) {
  const auto start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  const auto end = text.find_last_not_of(" \t");
  const auto value = ParseDecimal(text.substr(start, end - start + 1));
  if (!value) {
    return std::nullopt;
  }
  const auto single = static_cast<float>(*value);
  if (!std::isfinite(single)) {
    return std::nullopt;
  }
  return single;
}

std::string MultiplierText(float multiplier) {
  // Two decimals where they say the whole value ("      1.00"); otherwise the shortest text
  // that reads back as the same single, so that OK on the unchanged text keeps the multiplier.
  std::string fixed = FormatFixed(multiplier, 10, 2);
  if (ParseMultiplier(fixed) == multiplier) {
    return fixed;
  }
  return ShortestText(multiplier);
}

void AskMultiplier(App& app) {
  const auto text = app.P.AskMultiplier(MultiplierText(app.State.TimeMultiplier));
  if (!text) {
    return;
  }
  const auto value = ParseMultiplier(*text);
  if (value && *value > 0.0f) {
    app.State.TimeMultiplier = *value;
  } else {
    app.messages.Report(kMultiplierError,
                        std::string(kMultiplierError) + "\n" + kMultiplierAllowed);
  }
}

void PlayFaster(App& app) {
  // Halving and doubling a single are exact, so + then - gives the multiplier back.
  const auto m = static_cast<float>(double{app.State.TimeMultiplier} / 2);
  if (m >= kFastestMultiplier) {
    app.State.TimeMultiplier = m;
  }
}

void PlaySlower(App& app) {
  const auto m = static_cast<float>(double{app.State.TimeMultiplier} * 2);
  if (m <= kSlowestMultiplier) {
    app.State.TimeMultiplier = m;
  }
}

void Quit(App& app) {
  StopPlayback(app);
  app.P.Quit();
}

}  // namespace vrd
