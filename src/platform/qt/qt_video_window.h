// The video window on Qt 6 Widgets: a tool window of the main window that shows the frame,
// letterboxed and drawn at the screen's resolution for the window's size.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>

#include "platform/platform.h"
#include "video/qt/image_canvas.h"

class QDragEnterEvent;
class QDropEvent;

namespace vrd::platform {

// Where the video window first opens: beside the main window (right, else below, else left)
// where the available screen area allows, else in the screen's bottom right corner.
QPoint PlaceVideo(const QRect& mainFrame, const QSize& videoFrame, const QRect& available);

// The largest frame scale that fits a window of `size`: the frame keeps its 620:300
// proportions and is centred, with white bands on the other axis.
double LetterboxScale(const QSize& size);
// Where the frame of that scale lies in the window.
QRect LetterboxRect(const QSize& size);

class QtVideoWindow : public QWidget, public VideoWindow {
 public:
  // A tool window of `mainWindow`: it stays above the main window only. Its default size is
  // 620 x 301; it can be resized and maximised, and its size and place are remembered.
  explicit QtVideoWindow(QWidget* mainWindow = nullptr);
  void Show() override;
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }
  void CreateFrame() override;
  void FreeFrame() override;
  vrd::Canvas& Frame() override;
  void Present() override;
  // The frame the window shows (a copy made at the last Present).
  const ImageCanvas* Shown() const { return shown_.get(); }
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
  std::unique_ptr<ImageCanvas> frame_;
  std::unique_ptr<ImageCanvas> shown_;
};

}  // namespace vrd::platform
