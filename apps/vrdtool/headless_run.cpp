// A run opened as the viewer opens it; see headless_run.h.
#include "headless_run.h"

#include "common.h"
#include "viewer/open.h"

namespace vrd::tool {

HeadlessRun::HeadlessRun(const std::filesystem::path& vrd) {
  app.messages.AttachLog(&log);
  platform.runFiles.push_back(vrd.string());
  {
    CommandScope command(app.messages);
    Open2Click(app);
  }
  if (platform.terminated)
    throw ToolError(log.empty() ? "the run cannot be shown" : log.back());
  if (!app.State.VideoReady) {
    throw ToolError("the run cannot be shown" + (log.empty() ? std::string() : ": " + log.back()));
  }
}

}  // namespace vrd::tool
