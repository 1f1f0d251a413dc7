// The viewer's owner object; see app.h.
#include "viewer/app.h"

#include "viewer/export_job.h"

#include <utility>

namespace vrd {

App::App(platform::Platform& platform)
    : P(platform), messages([this](const std::string& text) { P.ShowMessage(text); }) {}

App::~App() {
  // Nothing of a job may outlive the viewer: the open stops, and the platform waits for the
  // work of every job before it goes.
  if (Opening) {
    Opening->Cancel.store(true);
  }
  if (Stats) {
    Stats->Cancel.store(true);
  }
  if (Spectra) {
    Spectra->Cancel.store(true);
  }
  if (Series) {
    Series->Cancel.store(true);
  }
}

void App::ReleaseRun(std::shared_ptr<const LoadedRun> run) {
  if (run) {
    P.Jobs().Run([run = std::move(run)]() mutable { run.reset(); }, {});
  }
}

void App::ReleaseShown() {
  Run.reset();
  if (Shown.Empty()) {
    return;
  }
  // The union of long runs' times is large too: it goes with them.
  auto old = std::make_shared<RunStack>(std::exchange(Shown, RunStack{}));
  P.Jobs().Run([old = std::move(old)]() mutable { old.reset(); }, {});
}

}  // namespace vrd
