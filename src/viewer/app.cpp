// The viewer's owner object; see app.h.
#include "viewer/app.h"

#include "viewer/export_video.h"

namespace vrd {

App::App(platform::Platform& platform)
    : P(platform), messages([this](const std::string& text) { P.ShowMessage(text); }) {}

App::~App() = default;

Scene App::MakeScene() const {
  return Scene{&Boat, &Hull, &Stations, &Sea};
}

Camera App::PlaybackCamera() const {
  return Camera{&Video.TrackX, Video.TrackOffset};
}

}  // namespace vrd
