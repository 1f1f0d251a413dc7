// A file dragged onto a window: the main and the video window both open a run dropped on them.
#pragma once

#include <functional>
#include <string>

class QDragEnterEvent;
class QDropEvent;

namespace vrd::platform {

// Accepts a drag that carries a file; which files are runs is for the viewer to say.
void AcceptFileDrag(QDragEnterEvent* event);

// Hands the first local file of a drop to `open` (when set); a drop without one is ignored.
void DropFile(QDropEvent* event, const std::function<void(const std::string&)>& open);

}  // namespace vrd::platform
