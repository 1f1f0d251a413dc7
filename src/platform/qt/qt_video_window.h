// The video window on Qt 6 Widgets: a tool window of the main window that shows the frame (or the
// panels of runs compared, stacked), letterboxed and drawn at the screen's resolution for the
// window's size.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "video/qt/image_canvas.h"

class QDragEnterEvent;
class QDropEvent;

namespace vrd::platform {

// Where the video window first opens: beside the main window (right, else below, else left)
// where the available screen area allows, else in the screen's bottom right corner.
QPoint PlaceVideo(const QRect& mainFrame, const QSize& videoFrame, const QRect& available);

// The largest frame scale that fits a window of `size` with `panels` frames stacked: the frames
// keep their 620:300 proportions and are centred, with white bands on the other axis.
double LetterboxScale(const QSize& size, std::size_t panels = 1);
// Where the frames of that scale lie in the window, all of them.
QRect LetterboxRect(const QSize& size, std::size_t panels = 1);

class QtVideoWindow : public QWidget, public VideoWindow {
 public:
  // A tool window of `mainWindow`: it stays above the main window only. Its default size is
  // 620 x 301; it can be resized and maximised, and its size and place are remembered.
  explicit QtVideoWindow(QWidget* mainWindow = nullptr);
  void Show() override;
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }
  // Panels other than the one shown take the window's height in proportion, within the screen.
  void SetPanels(std::size_t count) override;
  void CreateFrame() override;
  vrd::Canvas& Frame(std::size_t panel) override;
  void Present() override;
  std::size_t Panels() const { return panels_; }
  // The frame of panel `i` the window shows (a copy made at the last Present), or null.
  const ImageCanvas* Shown(std::size_t i = 0) const {
    return i < shown_.size() ? shown_[i].get() : nullptr;
  }
  // Stores the window's size and place in the user's settings.
  void SaveGeometry() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PlaceBesideMain();
  // The scale of the canvas for the window's present size, in device pixels.
  double CanvasScale() const;

  QWidget* main_ = nullptr;  // the main window it is placed beside
  bool placed_ = false;      // the first Show places the window beside the main window
  std::size_t panels_ = 1;   // frames stacked
  std::vector<std::unique_ptr<ImageCanvas>> frames_;  // drawn on, a panel each
  std::vector<std::unique_ptr<ImageCanvas>> shown_;   // presented
};

}  // namespace vrd::platform
