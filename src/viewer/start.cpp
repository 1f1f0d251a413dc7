// Starting the viewer; see start.h.
#include "viewer/start.h"

#include <stdexcept>

#include "viewer/follow.h"
#include "viewer/open.h"
#include "viewer/run_command.h"
#include "viewer/runs_table.h"

namespace vrd {

// Works only on its arguments and the two callbacks, so nothing is opened or shown here.
// `isFolder` gets each name as typed, not the absolute path kept in Files, so a relative name must
// still resolve against the folder it was typed for.
StartRequest ParseStart(const std::vector<std::string>& names, bool follow, bool noCache,
                        const std::function<std::string(const std::string&)>& absolute,
                        const std::function<bool(const std::string&)>& isFolder) {
  if (names.size() > kMostCompared) {
    throw std::invalid_argument("at most " + std::to_string(kMostCompared) +
                                " runs are compared at once; " + std::to_string(names.size()) +
                                " were named");
  }
  StartRequest r;
  r.Follow = follow;
  r.NoCache = noCache;
  // The order typed is kept: with several names the first becomes the base of the comparison.
  for (const std::string& name : names) {
    r.Files.push_back(absolute(name));
  }
  if (names.empty()) {
    r.What = StartRequest::Kind::Nothing;
  } else if (names.size() == 1) {
    // Whatever is not a folder counts as a run, even a name that does not exist; that only shows
    // when the run is opened.
    r.What = isFolder(names.front()) ? StartRequest::Kind::Folder : StartRequest::Kind::Run;
  } else {
    r.What = StartRequest::Kind::Compare;
    for (const std::string& name : names) {
      if (isFolder(name)) {
        throw std::invalid_argument("runs to compare are run files (.VRD), not folders: " + name);
      }
    }
  }
  // Needs What settled above; `--follow` without a name ends here too, as "not nothing".
  if (follow && r.What != StartRequest::Kind::Run) {
    throw std::invalid_argument("--follow follows one run file (.VRD), not " +
                                std::string(r.What == StartRequest::Kind::Folder ? "a folder"
                                            : r.What == StartRequest::Kind::Compare
                                                ? "runs compared"
                                                : "nothing"));
  }
  return r;
}

void Start(App& app, const StartRequest& request) {
  // Set before the request is posted, because ShowFolderRuns reads it when it picks the cache
  // folder for its job. It also holds for folders opened later from the menu.
  app.Table.Cache = !request.NoCache;
  // A run or folder named on the command line is what the user asked for: no dialog stands
  // before it.
  if (request.What == StartRequest::Kind::Nothing) {
    app.P.ShowStartup();
  }
  app.P.Main().Show();
  if (request.What == StartRequest::Kind::Nothing) {
    return;
  }
  // From the event loop, like a menu command, so that its messages open over the windows.
  app.P.Jobs().Post([&app, request] {
    // `request` is captured by value, since the caller's object may be gone when the event loop
    // gets here.
    switch (request.What) {
      case StartRequest::Kind::Folder:
        RunCommand(app, "OpenFolderArgument", [&] { ShowFolderRuns(app, request.Files.front()); });
        return;
      case StartRequest::Kind::Compare:
        RunCommand(app, "CompareArguments", [&] { CompareListedRuns(app, request.Files); });
        return;
      case StartRequest::Kind::Run:
        RunCommand(app, "OpenRunArgument", [&] {
          OpenRunFile(app, request.Files.front());
          // Reached only if OpenRunFile did not throw: an exception goes straight to RunCommand
          // and following is not toggled.
          if (request.Follow) {
            ToggleFollow(app);
          }
        });
        return;
      case StartRequest::Kind::Nothing:
        return;
    }
  });
}

}  // namespace vrd
