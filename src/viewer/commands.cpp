// The main window's commands; see commands.h.
#include "viewer/commands.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "files/errors.h"
#include "viewer/open.h"
#include "viewer/time_nav.h"
#include "viewer/video.h"

namespace vrd {

using platform::Cursor;

void RunCommand(App& app, const std::function<void()>& body) {
  CommandScope command(app.messages);
  try {
    body();
    return;
  } catch (const std::bad_alloc&) {
    app.P.ShowMessage("Out of memory");
  } catch (const std::exception& e) {
    // InOutError, FloatError and RunError carry the text the user sees.
    app.P.ShowMessage(e.what());
  }
  // An error in a playback tick would come back at every tick: the playback stops with it.
  StopPlayback(app);
  app.P.SetCursor(Cursor::Normal);
}

void ConnectCommands(App& app) {
  auto& main = app.P.Main();
  main.onOpen = [&app] { RunCommand(app, [&app] { Open2Click(app); }); };
  main.onQuit = [&app] { RunCommand(app, [&app] { Quit1Click(app); }); };
  main.onGo = [&app] { RunCommand(app, [&app] { GoClick(app); }); };
  main.onStop = [&app] { RunCommand(app, [&app] { Stop1Click(app); }); };
  main.onVideoTimeAdj = [&app] { RunCommand(app, [&app] { VideoTimeAdj1Click(app); }); };
  main.onTimeBarScroll = [&app](int pos) {
    RunCommand(app, [&app, pos] { TimeBarScroll(app, pos); });
  };
  app.P.PlaybackTimer().onTimeout = [&app] { RunCommand(app, [&app] { Timer1Timer(app); }); };
}

std::optional<float> ParseMultiplier(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  const std::size_t start = i;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
    }
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    if (digits() == 0) {
      return std::nullopt;
    }
  }
  if (i != text.size()) {
    return std::nullopt;
  }
  const std::string number(text.substr(start));
  const double value = std::strtod(number.c_str(), nullptr);
  const auto single = static_cast<float>(value);
  if (!std::isfinite(single)) {
    return std::nullopt;
  }
  return single;
}

std::string MultiplierText(float multiplier) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%10.2f", static_cast<double>(multiplier));
  return buf;
}

void VideoTimeAdj1Click(App& app) {
  const auto text = app.P.AskMultiplier(MultiplierText(app.State.TimeMultiplier));
  if (!text) {
    return;
  }
  const auto value = ParseMultiplier(*text);
  if (value && *value > 0.0f) {
    app.State.TimeMultiplier = *value;
  } else {
    app.messages.Report("Time Multiplier error!");
  }
}

void Quit1Click(App& app) {
  StopPlayback(app);
  app.P.Quit();
}

}  // namespace vrd
