// The viewer's owner object; see app.h.
#include "viewer/app.h"

#include <utility>

namespace vrd {

App::App(platform::Platform& platform, AppTools tools)
    : P(platform),
      Tools(std::move(tools)),
      messages([this](const std::string& text) { P.ShowMessage(text); }) {
  Video.Timer = P.NewTimer();
  Follow.Timer = P.NewTimer();
}

// Nothing of a job outlives the viewer: each slot tells its job to stop as it goes, and the
// platform waits for the work of every job before it goes.
App::~App() = default;

void App::ReleaseRun(std::shared_ptr<const LoadedRun> run) {
  if (run) {
    P.Jobs().Start([run = std::move(run)]() mutable { run.reset(); });
  }
}

void App::ReleaseStack(RunStack stack) {
  if (stack.Empty()) {
    return;
  }
  // The union of long runs' times is large too: it goes with them.
  auto old = std::make_shared<RunStack>(std::move(stack));
  P.Jobs().Start([old = std::move(old)]() mutable { old.reset(); });
}

}  // namespace vrd
