// The viewer's owner object; see app.h.
#include "viewer/app.h"

#include "viewer/export_job.h"

namespace vrd {

App::App(platform::Platform& platform)
    : P(platform), messages([this](const std::string& text) { P.ShowMessage(text); }) {}

App::~App() = default;

}  // namespace vrd
