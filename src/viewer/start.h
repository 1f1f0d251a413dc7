// Starting the viewer: what the command line asks for, as a plain request, and the start itself
// (the start-up dialog unless a run or folder was named, the main window, then the run opened,
// the folder's runs listed or the runs compared, as the menu commands would).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewer/app.h"

namespace vrd {

struct StartRequest {
  enum class Kind {
    Nothing,  // the start-up dialog, then an empty viewer
    Run,      // one run file, opened as File > Open opens it
    Folder,   // the runs window of a folder, as File > Open Folder... shows it
    Compare,  // two to kMostCompared run files compared, the first the base
  };
  Kind What = Kind::Nothing;
  std::vector<std::string> Files;  // absolute: the viewer changes to its own folder first
  bool Follow = false;   // --follow: the run is followed as it is computed (File > Follow)
  bool NoCache = false;  // --no-cache: rows of the runs table computed without the cache
};

// The request of the command line's positional arguments and options. `absolute` makes a path
// absolute, `isFolder` tells a folder from a file. Throws std::invalid_argument with the line to
// print (a usage error) for more than kMostCompared names, a folder among runs to compare, or
// --follow with anything but one run file.
StartRequest ParseStart(const std::vector<std::string>& names, bool follow, bool noCache,
                        const std::function<std::string(const std::string&)>& absolute,
                        const std::function<bool(const std::string&)>& isFolder);

// Starts the viewer as `request` asks: the start-up dialog when it names nothing, the main
// window, then (from the event loop, as a menu command) what it names.
void Start(App& app, const StartRequest& request);

}  // namespace vrd
