// A file dragged onto a window; see qt_file_drop.h.
#include "platform/qt/qt_file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <optional>

namespace vrd::platform {

namespace {

// The file a drag carries: the first local file of its URLs, or nothing.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) {
    return std::nullopt;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      return url.toLocalFile();
    }
  }
  return std::nullopt;
}

}  // namespace

void AcceptFileDrag(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void DropFile(QDropEvent* event, const std::function<void(const std::string&)>& open) {
  const auto file = DroppedFile(event->mimeData());
  if (!file) {
    return;
  }
  event->acceptProposedAction();
  if (open) {
    open(file->toStdString());
  }
}

}  // namespace vrd::platform
